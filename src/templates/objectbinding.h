#pragma once

#include "platform/errors.h"
#include "templates/componenttree.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class TKZPersistent;
class TKZComponent;

// Binds component trees to report objects through the model's property
// tables: the writer side takes what the storage rules let through, the
// reader side sets properties by name.

// The stored properties of an object, as the template formats carry them.
ComponentNode StoredNode(const TKZPersistent &object, const QString &name);
ComponentNode StoredNode(const TKZComponent &object);
// The same into a node that is reused from object to object: its property
// list keeps the room it has, so writing a template does not allocate a new
// list for every object.
void FillStoredNode(ComponentNode &node, const TKZPersistent &object, const QString &name);

// The failure of one property: the system's message, and the reason and the
// property's line in the block for telling the user where it is.
class PropertyReadError : public EngineError
{
public:
    PropertyReadError(const QString &objectName, const QString &propertyName, const QString &reason,
                      int line);
    const QString &reason() const { return m_reason; }
    int line() const { return m_line; }

private:
    QString m_reason;
    int m_line;
};

// Sets the node's properties in their order. The first that fails stops the
// read with PropertyReadError "Error reading <name>.<property>: <reason>";
// the ones before it stay set.
void ApplyProperties(const ComponentNode &node, TKZPersistent &object, const QString &objectName);

// Pictures travel as a 32-bit size followed by the image file (BMP, or PNG
// when the picture has an alpha channel).
QByteArray EncodePicture(const QImage &image);
// Also takes a bare image file and one preceded by a graphic class name.
QImage DecodePicture(const QByteArray &data);

namespace ReadErrorText {
QString ErrorReading(const QString &objectName, const QString &propertyName, const QString &reason);
inline const QString InvalidPropertyValue = QStringLiteral("Invalid property value");
QString PropertyDoesNotExist(const QString &propertyName);
QString ClassNotFound(const QString &className);
QString DuplicateName(const QString &name);
} // namespace ReadErrorText
