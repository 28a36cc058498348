#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class TKZPersistent;

// What a template stores for one property.
enum class PropertyKind
{
    Integer,     // QVariant int
    Float,       // QVariant double (held as a 32-bit float)
    Boolean,     // QVariant bool
    Enumeration, // QVariant int; EnumNames[value] is the identifier
    String,      // QVariant QString
    Colour,      // QVariant QString, "#RRGGBB" or empty
    Collection,  // QVariant QVariantList of QVariantMap, one map per item (TkzParam)
    Picture,     // QVariant QImage
};

// One stored property of a class, in declaration order. Get and Set work on
// an object of the class (or a subclass) whose table holds the property.
struct PropertyInfo
{
    QString Name;
    PropertyKind Kind = PropertyKind::Integer;
    QStringList EnumNames;
    QVariant Default;
    std::function<QVariant(const TKZPersistent &)> Get;
    std::function<void(TKZPersistent &, const QVariant &)> Set;
    // Whether a template writer emits the property for this object.
    std::function<bool(const TKZPersistent &)> Stored;
};

using PropertyTable = std::vector<PropertyInfo>;

// Stored properties of a class by its name ("TROZedazi", "TKZBand", "TKZLabel",
// "TkzParam" ...); empty for an unknown class.
const PropertyTable &PropertiesOf(const QString &className);
// Case-insensitive lookup; none when the class has no such property.
const PropertyInfo *FindProperty(const QString &className, const QString &propertyName);

// The tables' own copy of a class name, property name (a picture's also with
// ".Data") or enumeration identifier spelled exactly as `word`; none for any
// other word. A template reader keeps such names without allocating for each.
const QString *SharedName(QStringView word);

// Identifier of an enumeration value and back; -1 for an unknown identifier.
QString EnumName(const PropertyInfo &info, int value);
int EnumValue(const PropertyInfo &info, const QString &identifier);
