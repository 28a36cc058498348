/*
 * Converts report objects' property values to and from the component-tree values that the template
 * formats carry, with the model's property tables deciding which properties exist and of what
 * kind. On the writing side, FillStoredNode walks a class's table and turns each stored property
 * into a ComponentValue with ValueOf. On the reading side, ApplyProperties finds each named
 * property with LookUp, and VariantOf converts the value back and checks that it fits, leaving a
 * reason in a fault string instead of throwing, so that only ApplyProperties raises. Collection
 * items are described by the parameter item class's table, and their DataType code travels as a
 * field type name. Pictures travel as encoded image bytes; a bitmap whose header claims more
 * pixels than it holds is refused.
 */
#include "templates/objectbinding.h"

#include "model/component.h"
#include "model/properties.h"
#include "platform/errors.h"
#include "platform/metafile_render.h"

#include <QBuffer>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace ReadErrorText {

QString ErrorReading(const QString &objectName, const QString &propertyName, const QString &reason)
{
    // With no object name the dot is left out, so ("", "Width", reason) gives "Error reading
    // Width: reason".
    const QString dot = objectName.isEmpty() ? QString() : QStringLiteral(".");
    return QStringLiteral("Error reading %1%2%3: %4").arg(objectName, dot, propertyName, reason);
}

QString PropertyDoesNotExist(const QString &propertyName)
{
    return QStringLiteral("Property %1 does not exist").arg(propertyName);
}

QString ClassNotFound(const QString &className)
{
    return QStringLiteral("Class %1 not found").arg(className);
}

QString DuplicateName(const QString &name)
{
    return QStringLiteral("A component named %1 already exists").arg(name);
}

} // namespace ReadErrorText

namespace {

// The class whose property table describes every collection item, both when writing and when
// reading.
const QString ParameterItemClass = QStringLiteral("TkzParam");
const QString ParameterTypeProperty = QStringLiteral("DataType");

// Parameter types are written as the record set's field type names.
const QStringList FieldTypeNames = {
    "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
    "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
    "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
    "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
    "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid",
    "ftTimeStamp",  "ftFMTBcd"};

// Compares the entry's address with the parameter class's own entry, so a property named DataType
// on some other class is not treated as a field type.
bool IsParameterType(const PropertyInfo &info)
{
    return info.Name == ParameterTypeProperty &&
           &info == FindProperty(ParameterItemClass, info.Name);
}
const QString PictureDataSuffix = QStringLiteral(".Data");

// A value that does not fit its property: ApplyProperties raises the fault
// once, with the object and property named, rather than a fault of its own
// being thrown here and caught to be wrapped (each throw costs an unwinding).
std::optional<QVariant> Invalid(QString &fault)
{
    // Sets the shared reason and yields no value, so a converter can fail with a single return
    // statement.
    fault = ReadErrorText::InvalidPropertyValue;
    return std::nullopt;
}

ComponentValue ValueOf(const PropertyInfo &info, const QVariant &v);

ComponentValue CollectionOf(const QVariant &v)
{
    ComponentValue value;
    value.kind = ValueKind::Collection;
    const PropertyTable &itemTable = PropertiesOf(ParameterItemClass);
    for (const QVariant &entry : v.toList()) {
        const QVariantMap map = entry.toMap();
        CollectionItem item;
        for (const PropertyInfo &info : itemTable) {
            const auto found = map.constFind(info.Name);
            if (found == map.constEnd() || *found == info.Default)
                continue;
            item.properties.push_back({info.Name, ValueOf(info, *found), 0});
        }
        value.items.push_back(std::move(item));
    }
    return value;
}

ComponentValue ValueOf(const PropertyInfo &info, const QVariant &v)
{
    switch (info.Kind) {
    case PropertyKind::Integer:
        // A field type code within the name list travels by name, for example 3 becomes
        // "ftInteger"; any other code stays a plain integer.
        if (IsParameterType(info) && v.toInt() >= 0 && v.toInt() < FieldTypeNames.size())
            return ComponentValue::fromIdent(FieldTypeNames.at(v.toInt()));
        return ComponentValue::fromInteger(v.toLongLong());
    case PropertyKind::Float:
        // Floats are written at single precision.
        return ComponentValue::fromFloat(static_cast<float>(v.toDouble()), FloatKind::Single);
    case PropertyKind::Boolean:
        return ComponentValue::fromBool(v.toBool());
    case PropertyKind::Enumeration: {
        const QString name = EnumName(info, v.toInt());
        // A value with no enumeration name is written as its number.
        if (name.isEmpty())
            return ComponentValue::fromInteger(v.toInt());
        return ComponentValue::fromIdent(name);
    }
    case PropertyKind::String:
    case PropertyKind::Colour:
        return ComponentValue::fromString(v.toString());
    case PropertyKind::Collection:
        return CollectionOf(v);
    case PropertyKind::Picture:
        return ComponentValue::fromBinary(EncodePicture(v.value<QImage>()));
    }
    return {};
}

// The value as the property's setter takes it; none, with the reason in
// `fault`, when it does not fit.
std::optional<QVariant> VariantOf(const PropertyInfo &info, const ComponentValue &value,
                                  QString &fault);

std::optional<QVariant> CollectionVariant(const ComponentValue &value, QString &fault)
{
    // Nil reads as an empty list. Within an item, an unknown property name or a value that does
    // not fit stops the whole collection, with the reason left in fault.
    if (value.kind == ValueKind::Nil)
        return QVariant(QVariantList());
    if (value.kind != ValueKind::Collection)
        return Invalid(fault);
    QVariantList items;
    for (const CollectionItem &item : value.items) {
        QVariantMap map;
        for (const ComponentProperty &property : item.properties) {
            const PropertyInfo *info = FindProperty(ParameterItemClass, property.name);
            if (!info) {
                fault = ReadErrorText::PropertyDoesNotExist(property.name);
                return std::nullopt;
            }
            const std::optional<QVariant> itemValue = VariantOf(*info, property.value, fault);
            if (!itemValue)
                return std::nullopt;
            map.insert(info->Name, *itemValue);
        }
        items.push_back(map);
    }
    return QVariant(items);
}

std::optional<QVariant> VariantOf(const PropertyInfo &info, const ComponentValue &value,
                                  QString &fault)
{
    switch (info.Kind) {
    case PropertyKind::Integer:
        if (value.kind == ValueKind::Ident && IsParameterType(info)) {
            // Field type names match case-insensitively, so "ftinteger" reads as 3.
            for (qsizetype code = 0; code < FieldTypeNames.size(); ++code) {
                if (FieldTypeNames[code].compare(value.text, Qt::CaseInsensitive) == 0)
                    return QVariant(static_cast<int>(code));
            }
            return Invalid(fault);
        }
        // Any integer outside the 32-bit range is refused rather than truncated.
        if (value.kind != ValueKind::Integer ||
            value.integer < std::numeric_limits<int32_t>::min() ||
            value.integer > std::numeric_limits<int32_t>::max())
            return Invalid(fault);
        return QVariant(static_cast<int>(value.integer));
    case PropertyKind::Float:
        // An integer is also accepted for a float property and widened to double.
        if (value.kind == ValueKind::Integer)
            return QVariant(static_cast<double>(value.integer));
        if (value.kind != ValueKind::Float)
            return Invalid(fault);
        return QVariant(value.number);
    case PropertyKind::Boolean:
        if (!value.isBoolean())
            return Invalid(fault);
        return QVariant(value.kind == ValueKind::True);
    case PropertyKind::Enumeration: {
        int v = -1;
        // A name goes through EnumValue, and a negative result counts as unknown; a number must
        // lie from 0 up to, but not including, the largest 32-bit value.
        if (value.kind == ValueKind::Ident)
            v = EnumValue(info, value.text);
        else if (value.kind == ValueKind::Integer && value.integer >= 0 &&
                 value.integer < std::numeric_limits<int32_t>::max())
            v = static_cast<int>(value.integer);
        if (v < 0)
            return Invalid(fault);
        return QVariant(v);
    }
    case PropertyKind::String:
    case PropertyKind::Colour:
        if (value.kind != ValueKind::String)
            return Invalid(fault);
        return QVariant(value.text);
    case PropertyKind::Collection:
        return CollectionVariant(value, fault);
    case PropertyKind::Picture: {
        // Nil and empty binary both give a null image. Only non-empty bytes that do not decode are
        // refused.
        if (value.kind == ValueKind::Nil)
            return QVariant::fromValue(QImage());
        if (value.kind != ValueKind::Binary)
            return Invalid(fault);
        const QImage image = DecodePicture(value.binary);
        if (image.isNull() && !value.binary.isEmpty())
            return Invalid(fault);
        return QVariant::fromValue(image);
    }
    }
    return Invalid(fault);
}

// "Bitmap.Data" names the picture property "Bitmap".
const PropertyInfo *LookUp(const QString &className, const QString &propertyName)
{
    // An exact property name is tried first; the ".Data" suffix counts only when the base name is
    // a picture property.
    if (const PropertyInfo *info = FindProperty(className, propertyName))
        return info;
    if (propertyName.endsWith(PictureDataSuffix, Qt::CaseInsensitive)) {
        const QString base = propertyName.chopped(PictureDataSuffix.size());
        const PropertyInfo *info = FindProperty(className, base);
        if (info && info->Kind == PropertyKind::Picture)
            return info;
    }
    return nullptr;
}

// Reads four bytes at the offset without an alignment requirement; callers must make sure that at
// + 4 does not pass the end.
uint32_t LittleEndian32(const QByteArray &bytes, qsizetype at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return qFromLittleEndian(value);
}

// Qt fills the missing rows of a cut-off bitmap, so a few bytes whose
// header claims millions of pixels would load, and be written back as a
// picture of that size. An uncompressed bitmap must hold its pixels; the
// last row may lack its padding.
bool IsTruncatedBitmap(const QByteArray &bytes)
{
    // 14 bytes of file header plus a 40-byte info header. Shorter data, data without "BM", or an
    // info header under 40 bytes is left for Qt to judge.
    constexpr qsizetype InfoHeaderEnd = 14 + 40;
    if (bytes.size() < InfoHeaderEnd || !bytes.startsWith("BM") || LittleEndian32(bytes, 14) < 40)
        return false;
    // Width and height are signed 32-bit fields (a negative height is a top-down bitmap); widening
    // them to 64 bits before taking abs keeps abs(INT32_MIN) and width * bitsPerPixel from
    // overflowing.
    const auto width = static_cast<int64_t>(static_cast<int32_t>(LittleEndian32(bytes, 18)));
    const auto height = static_cast<int64_t>(static_cast<int32_t>(LittleEndian32(bytes, 22)));
    const int64_t bitsPerPixel = qFromLittleEndian<uint16_t>(bytes.constData() + 28);
    const uint32_t compression = LittleEndian32(bytes, 30);
    constexpr uint32_t Uncompressed = 0, BitFields = 3;
    if (compression != Uncompressed && compression != BitFields)
        return false;
    // Rows are padded to 32 bits. For example, a width of 10 at 24 bits gives (240 + 31) / 32 * 4
    // = 32 bytes per row.
    const int64_t stride = (std::abs(width) * bitsPerPixel + 31) / 32 * 4;
    const int64_t rows = std::abs(height);
    // The pixel data starts at the offset held in bytes 10 to 13, so available is negative when
    // that offset lies beyond the end.
    const int64_t available = static_cast<int64_t>(bytes.size()) - LittleEndian32(bytes, 10);
    // All rows but the last must be there: stride * (rows - 1) > available,
    // asked without the product, which a forged header makes overflow.
    if (rows == 0 || stride == 0)
        return -stride > available;
    // With stride 32, 100 rows and 3000 bytes available, 3000 / 32 = 93, and 99 > 93 marks the
    // bitmap as truncated; with 3200 bytes available, 99 > 100 is false.
    return available < 0 || rows - 1 > available / stride;
}

// Raster formats through Qt; WMF and EMF drawn at their own size.
QImage LoadImage(const QByteArray &bytes)
{
    QImage image;
    if (IsTruncatedBitmap(bytes))
        return image;
    // Empty bytes give a null image; data that Qt cannot load is handed to RenderMetafile as a
    // last try.
    if (!bytes.isEmpty() && !image.loadFromData(bytes))
        image = RenderMetafile(bytes);
    return image;
}

} // namespace

void FillStoredNode(ComponentNode &node, const TKZPersistent &object, const QString &name)
{
    // The node is reset field by field so that its property list keeps its capacity from object to
    // object.
    node.className = object.ClassName();
    node.name = name;
    node.line = 0;
    node.children.clear();
    node.properties.clear();
    const PropertyTable &table = PropertiesOf(node.className);
    node.properties.reserve(table.size());
    for (const PropertyInfo &info : table) {
        // A property with no Stored predicate is always written.
        if (info.Stored && !info.Stored(object))
            continue;
        QString propertyName = info.Name;
        // Picture properties are written as "<name>.Data", which LookUp maps back to the picture
        // property when reading.
        if (info.Kind == PropertyKind::Picture)
            propertyName += PictureDataSuffix;
        node.properties.push_back({propertyName, ValueOf(info, info.Get(object)), 0});
    }
}

ComponentNode StoredNode(const TKZPersistent &object, const QString &name)
{
    ComponentNode node;
    FillStoredNode(node, object, name);
    return node;
}

ComponentNode StoredNode(const TKZComponent &object)
{
    // Uses the component's own name as the node name.
    return StoredNode(object, object.Name());
}

PropertyReadError::PropertyReadError(const QString &objectName, const QString &propertyName,
                                     const QString &reason, int line)
    : EngineError(ReadErrorText::ErrorReading(objectName, propertyName, reason)), m_reason(reason),
      m_line(line)
{
}

void ApplyProperties(const ComponentNode &node, TKZPersistent &object, const QString &objectName)
{
    const QString className = object.ClassName();
    for (const ComponentProperty &property : node.properties) {
        QString fault;
        std::optional<QVariant> value;
        const PropertyInfo *info = LookUp(className, property.name);
        // A read-only property, with no setter, is reported as not existing.
        if (!info || !info->Set)
            fault = ReadErrorText::PropertyDoesNotExist(property.name);
        else
            value = VariantOf(*info, property.value, fault);
        // value stays empty whenever info is null or has no setter, so this throw also guards the
        // dereference below.
        if (!value)
            throw PropertyReadError(objectName, property.name, fault, property.line);
        info->Set(object, *value);
    }
}

QByteArray EncodePicture(const QImage &image)
{
    // A null image becomes empty bytes, which DecodePicture and VariantOf read back as a null
    // image.
    if (image.isNull())
        return {};
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, image.hasAlphaChannel() ? "PNG" : "BMP");
    // The four-byte prefix holds the file's size in the host's byte order.
    QByteArray data(4, '\0');
    const int32_t size = static_cast<int32_t>(file.size());
    std::memcpy(data.data(), &size, sizeof size);
    return data + file;
}

QImage DecodePicture(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    // The bare bytes are tried first, then the bytes after a four-byte size prefix; the prefix's
    // value is not checked against the length.
    QImage image = LoadImage(data);
    if (!image.isNull())
        return image;
    if (data.size() > 4) {
        image = LoadImage(data.mid(4));
        if (!image.isNull())
            return image;
    }
    // A graphic class name as a short string, then the graphic's own data.
    const int nameLength = static_cast<uint8_t>(data[0]);
    if (nameLength > 0 && data.size() > nameLength + 1) {
        const QByteArray rest = data.mid(nameLength + 1);
        image = LoadImage(rest);
        if (image.isNull() && rest.size() > 4)
            image = LoadImage(rest.mid(4));
    }
    return image;
}
