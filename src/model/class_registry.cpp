/*
 * Maps the exact class names that templates use to factories that build the matching printable
 * object, and builds objects from those names. The table is a function-local static built on first
 * use, so IsRegisteredClass, RegisteredClassNames and MakeObject all read one shared map.
 * MakeObject only constructs the object. CreateObject then hands ownership to the list of the
 * owner that the new object reports, not to the pointer passed in.
 */
#include "model/class_registry.h"

#include "model/printables.h"

#include <functional>
#include <map>

namespace {
using Factory = std::function<std::unique_ptr<TKZPrintable>(TKZComponent *)>;

// Each factory forwards the owner pointer unchanged to T's constructor, so T must accept a
// TKZComponent pointer.
template <class T> Factory FactoryOf()
{
    return [](TKZComponent *owner) { return std::make_unique<T>(owner); };
}

const std::map<QString, Factory> &Factories()
{
    // Keys compare with QString's case-sensitive ordering, so "tkzlabel" is not found.
    static const std::map<QString, Factory> factories = {
        {QStringLiteral("TKZLabel"), FactoryOf<TKZLabel>()},
        {QStringLiteral("TKZDBText"), FactoryOf<TKZDBText>()},
        {QStringLiteral("TKZFileText"), FactoryOf<TKZFileText>()},
        {QStringLiteral("TKZExpression"), FactoryOf<TKZExpression>()},
        {QStringLiteral("TKZCheckbox"), FactoryOf<TKZCheckbox>()},
        {QStringLiteral("TKZDBCheckbox"), FactoryOf<TKZDBCheckbox>()},
        {QStringLiteral("TKZBarcode"), FactoryOf<TKZBarcode>()},
        {QStringLiteral("TKZDBBarcode"), FactoryOf<TKZDBBarcode>()},
        {QStringLiteral("TKZChart"), FactoryOf<TKZChart>()},
        {QStringLiteral("TKZDBChart"), FactoryOf<TKZDBChart>()},
        {QStringLiteral("TKZRichText"), FactoryOf<TKZRichText>()},
        {QStringLiteral("TKZDBRichText"), FactoryOf<TKZDBRichText>()},
        {QStringLiteral("TKZShape"), FactoryOf<TKZShape>()},
        {QStringLiteral("TKZImage"), FactoryOf<TKZImage>()},
        {QStringLiteral("TKZDBImage"), FactoryOf<TKZDBImage>()},
        {QStringLiteral("TKZFileImage"), FactoryOf<TKZFileImage>()},
        {QStringLiteral("TKZFileIcon"), FactoryOf<TKZFileIcon>()},
    };
    return factories;
}
} // namespace

bool IsRegisteredClass(const QString &className)
{
    return Factories().count(className) > 0;
}

QStringList RegisteredClassNames()
{
    QStringList names;
    // std::map iterates in key order, so names come back sorted by QString comparison rather than
    // in the table's order.
    for (const auto &entry : Factories())
        names << entry.first;
    return names;
}

std::unique_ptr<TKZPrintable> MakeObject(const QString &className, TKZComponent *owner)
{
    const auto it = Factories().find(className);
    if (it == Factories().end())
        return nullptr;
    return it->second(owner);
}

TKZPrintable *CreateObject(const QString &className, TKZComponent *owner)
{
    auto object = MakeObject(className, owner);
    // Checks the object's own owner rather than `owner`, since the constructor may resolve a null
    // owner elsewhere. On failure the unique_ptr destroys the new object before null is returned.
    if (!object || !object->Owner() || !object->Owner()->OwnedObjects())
        return nullptr;
    TKZObjectList *list = object->Owner()->OwnedObjects();
    // Add appends, so the object is drawn last. The list now owns it, and the returned pointer
    // stays valid while the list holds it.
    return list->Add(std::move(object));
}
