/*
 * Builds typed property values through the from* factories, each of which sets the kind and only
 * the field that kind reads, and compares values, collection items and nodes by structure.
 * Equality first checks the kind and then looks only at the field that kind uses, so leftover data
 * in other fields never affects the result. ComponentNode::find looks up a property by name
 * without regard to case.
 */
#include "templates/componenttree.h"

ComponentValue ComponentValue::fromInteger(int64_t v)
{
    ComponentValue value;
    value.kind = ValueKind::Integer;
    value.integer = v;
    return value;
}

ComponentValue ComponentValue::fromFloat(double v, FloatKind k)
{
    ComponentValue value;
    value.kind = ValueKind::Float;
    value.number = v;
    value.floatKind = k;
    return value;
}

ComponentValue ComponentValue::fromString(const QString &s)
{
    ComponentValue value;
    value.kind = ValueKind::String;
    value.text = s;
    return value;
}

ComponentValue ComponentValue::fromIdent(const QString &s)
{
    ComponentValue value;
    value.kind = ValueKind::Ident;
    value.text = s;
    return value;
}

ComponentValue ComponentValue::fromBool(bool b)
{
    ComponentValue value;
    value.kind = b ? ValueKind::True : ValueKind::False;
    return value;
}

ComponentValue ComponentValue::fromBinary(const QByteArray &b)
{
    ComponentValue value;
    value.kind = ValueKind::Binary;
    value.binary = b;
    return value;
}

// Items are compared pair by pair on their properties alone; hasIndex and index are not looked at,
// so two collections whose items differ only in index compare equal.
static bool sameItems(const std::vector<CollectionItem> &a, const std::vector<CollectionItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].properties != b[i].properties)
            return false;
    }
    return true;
}

bool ComponentValue::operator==(const ComponentValue &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case ValueKind::Integer:
        return integer == other.integer;
    case ValueKind::Float:
        // The width counts too: 1.5 stored as Single is not equal to 1.5 stored as Extended.
        return number == other.number && floatKind == other.floatKind;
    case ValueKind::String:
    case ValueKind::Ident:
        return text == other.text;
    case ValueKind::Binary:
        return binary == other.binary;
    case ValueKind::Set:
        return set == other.set;
    case ValueKind::List:
        return list == other.list;
    case ValueKind::Collection:
        return sameItems(items, other.items);
    // Null, Nil, True and False carry no payload, so the same kind means equal.
    default:
        return true;
    }
}

const ComponentProperty *ComponentNode::find(const QString &propertyName) const
{
    // The first match in property order wins, so a later property with the same name is never
    // returned; the pointer is into the vector and holds only while properties is not changed.
    for (const auto &property : properties) {
        if (property.name.compare(propertyName, Qt::CaseInsensitive) == 0)
            return &property;
    }
    return nullptr;
}

bool ComponentNode::operator==(const ComponentNode &other) const
{
    // The line fields are not compared, here or in ComponentProperty, so the same tree read from
    // different places in a text compares equal.
    return className == other.className && name == other.name && properties == other.properties &&
           children == other.children;
}
