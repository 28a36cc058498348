#include "templates/objectbinding.h"

#include "model/component.h"
#include "model/properties.h"
#include "platform/errors.h"
#include "platform/metafile_render.h"

#include <QBuffer>
#include <cstring>
#include <limits>

namespace ReadErrorText {

QString ErrorReading(const QString &objectName, const QString &propertyName, const QString &reason)
{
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

bool IsParameterType(const PropertyInfo &info)
{
    return info.Name == ParameterTypeProperty &&
           &info == FindProperty(ParameterItemClass, info.Name);
}
const QString PictureDataSuffix = QStringLiteral(".Data");

// Thrown inside this file and turned into the wrapped message by ApplyProperties.
struct PropertyFault
{
    QString reason;
};

[[noreturn]] void InvalidValue()
{
    throw PropertyFault{ReadErrorText::InvalidPropertyValue};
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
        if (IsParameterType(info) && v.toInt() >= 0 && v.toInt() < FieldTypeNames.size())
            return ComponentValue::fromIdent(FieldTypeNames.at(v.toInt()));
        return ComponentValue::fromInteger(v.toLongLong());
    case PropertyKind::Float:
        return ComponentValue::fromFloat(static_cast<float>(v.toDouble()), FloatKind::Single);
    case PropertyKind::Boolean:
        return ComponentValue::fromBool(v.toBool());
    case PropertyKind::Enumeration: {
        const QString name = EnumName(info, v.toInt());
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

QVariant VariantOf(const PropertyInfo &info, const ComponentValue &value);

QVariant CollectionVariant(const ComponentValue &value)
{
    if (value.kind == ValueKind::Nil)
        return QVariantList();
    if (value.kind != ValueKind::Collection)
        InvalidValue();
    QVariantList items;
    for (const CollectionItem &item : value.items) {
        QVariantMap map;
        for (const ComponentProperty &property : item.properties) {
            const PropertyInfo *info = FindProperty(ParameterItemClass, property.name);
            if (!info)
                throw PropertyFault{ReadErrorText::PropertyDoesNotExist(property.name)};
            map.insert(info->Name, VariantOf(*info, property.value));
        }
        items.push_back(map);
    }
    return items;
}

QVariant VariantOf(const PropertyInfo &info, const ComponentValue &value)
{
    switch (info.Kind) {
    case PropertyKind::Integer:
        if (value.kind == ValueKind::Ident && IsParameterType(info)) {
            for (qsizetype code = 0; code < FieldTypeNames.size(); ++code) {
                if (FieldTypeNames[code].compare(value.text, Qt::CaseInsensitive) == 0)
                    return QVariant(static_cast<int>(code));
            }
            InvalidValue();
        }
        if (value.kind != ValueKind::Integer ||
            value.integer < std::numeric_limits<int32_t>::min() ||
            value.integer > std::numeric_limits<int32_t>::max())
            InvalidValue();
        return QVariant(static_cast<int>(value.integer));
    case PropertyKind::Float:
        if (value.kind == ValueKind::Integer)
            return QVariant(static_cast<double>(value.integer));
        if (value.kind != ValueKind::Float)
            InvalidValue();
        return QVariant(value.number);
    case PropertyKind::Boolean:
        if (!value.isBoolean())
            InvalidValue();
        return QVariant(value.kind == ValueKind::True);
    case PropertyKind::Enumeration: {
        int v = -1;
        if (value.kind == ValueKind::Ident)
            v = EnumValue(info, value.text);
        else if (value.kind == ValueKind::Integer && value.integer >= 0 &&
                 value.integer < std::numeric_limits<int32_t>::max())
            v = static_cast<int>(value.integer);
        if (v < 0)
            InvalidValue();
        return QVariant(v);
    }
    case PropertyKind::String:
    case PropertyKind::Colour:
        if (value.kind != ValueKind::String)
            InvalidValue();
        return QVariant(value.text);
    case PropertyKind::Collection:
        return CollectionVariant(value);
    case PropertyKind::Picture: {
        if (value.kind == ValueKind::Nil)
            return QVariant::fromValue(QImage());
        if (value.kind != ValueKind::Binary)
            InvalidValue();
        const QImage image = DecodePicture(value.binary);
        if (image.isNull() && !value.binary.isEmpty())
            InvalidValue();
        return QVariant::fromValue(image);
    }
    }
    InvalidValue();
}

// "Bitmap.Data" names the picture property "Bitmap".
const PropertyInfo *LookUp(const QString &className, const QString &propertyName)
{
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

// Raster formats through Qt; WMF and EMF drawn at their own size.
QImage LoadImage(const QByteArray &bytes)
{
    QImage image;
    if (!bytes.isEmpty() && !image.loadFromData(bytes))
        image = RenderMetafile(bytes);
    return image;
}

} // namespace

void FillStoredNode(ComponentNode &node, const TKZPersistent &object, const QString &name)
{
    node.className = object.ClassName();
    node.name = name;
    node.line = 0;
    node.children.clear();
    node.properties.clear();
    const PropertyTable &table = PropertiesOf(node.className);
    node.properties.reserve(table.size());
    for (const PropertyInfo &info : table) {
        if (info.Stored && !info.Stored(object))
            continue;
        QString propertyName = info.Name;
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
        try {
            const PropertyInfo *info = LookUp(className, property.name);
            if (!info || !info->Set)
                throw PropertyFault{ReadErrorText::PropertyDoesNotExist(property.name)};
            info->Set(object, VariantOf(*info, property.value));
        } catch (const PropertyFault &fault) {
            throw PropertyReadError(objectName, property.name, fault.reason, property.line);
        }
    }
}

QByteArray EncodePicture(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, image.hasAlphaChannel() ? "PNG" : "BMP");
    QByteArray data(4, '\0');
    const int32_t size = static_cast<int32_t>(file.size());
    std::memcpy(data.data(), &size, sizeof size);
    return data + file;
}

QImage DecodePicture(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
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
