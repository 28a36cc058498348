#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// A component as the template formats carry it, independent of the report
// model: class name, object name, ordered typed properties and children. The
// text notation and the binary component stream both read into and write
// from this tree; binding it to report objects is a separate step.

enum class ValueKind
{
    Null,
    List,
    Integer,
    Float,
    String,
    Ident,
    False,
    True,
    Binary,
    Set,
    Nil,
    Collection,
};

// The stored width of a float: the text notation marks all but Extended with
// a type letter ("s", "c", "d", "f").
enum class FloatKind
{
    Extended,
    Single,
    Currency,
    Date,
    Double,
};

struct ComponentProperty;

struct CollectionItem
{
    std::vector<ComponentProperty> properties;
    bool hasIndex = false;
    int64_t index = 0;
};

struct ComponentValue
{
    ValueKind kind = ValueKind::Null;
    int64_t integer = 0;
    double number = 0;
    FloatKind floatKind = FloatKind::Extended;
    QString text;                      // String and Ident
    QByteArray binary;                 // Binary
    QStringList set;                   // Set
    std::vector<ComponentValue> list;  // List
    std::vector<CollectionItem> items; // Collection

    static ComponentValue fromInteger(int64_t v);
    static ComponentValue fromFloat(double v, FloatKind k = FloatKind::Extended);
    static ComponentValue fromString(const QString &s);
    static ComponentValue fromIdent(const QString &s);
    static ComponentValue fromBool(bool b);
    static ComponentValue fromBinary(const QByteArray &b);

    bool isBoolean() const { return kind == ValueKind::True || kind == ValueKind::False; }
    bool isNumber() const { return kind == ValueKind::Integer || kind == ValueKind::Float; }
    bool operator==(const ComponentValue &other) const;
};

struct ComponentProperty
{
    QString name;
    ComponentValue value;
    int line = 0; // line of the text notation it came from, 0 when unknown

    bool operator==(const ComponentProperty &other) const
    {
        return name == other.name && value == other.value;
    }
};

struct ComponentNode
{
    QString className;
    QString name;
    std::vector<ComponentProperty> properties;
    std::vector<ComponentNode> children;
    int line = 0;

    const ComponentProperty *find(const QString &propertyName) const;
    bool operator==(const ComponentNode &other) const;
};
