#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TKZComponent;
class TKZPrintable;

// Creates printable objects by class name, the way templates and report
// copies name them. Bands are not created by name: every report has its
// thirteen from the start.

// True for a registered object class (exact case, as templates write it).
bool IsRegisteredClass(const QString &className);
QStringList RegisteredClassNames();

// A new object whose owner is resolved like a constructor's (LoadContext when
// `owner` is none), not yet placed in any list; none for an unknown class.
std::unique_ptr<TKZPrintable> MakeObject(const QString &className, TKZComponent *owner);

// As MakeObject, then placed last in its owner's drawing order. None for an
// unknown class or when no owner could be resolved.
TKZPrintable *CreateObject(const QString &className, TKZComponent *owner);
