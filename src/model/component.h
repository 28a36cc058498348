#pragma once

#include <QString>
#include <memory>
#include <vector>

class TKZPrintable;

// Anything the template formats store by class name: reports, bands,
// printable objects and parameter items.
class TKZPersistent
{
public:
    virtual ~TKZPersistent() = default;
    virtual QString ClassName() const = 0;
};

class TKZObjectList;

// A named streamable component. Reports and bands also own printable objects.
class TKZComponent : public TKZPersistent
{
public:
    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }

    // The objects this component owns, in drawing order; none for plain objects.
    virtual TKZObjectList *OwnedObjects() { return nullptr; }
    const TKZObjectList *OwnedObjects() const
    {
        return const_cast<TKZComponent *>(this)->OwnedObjects();
    }

private:
    QString FName;
};

// Owned printable objects; the order is the drawing order, first drawn first.
class TKZObjectList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TKZPrintable *At(int index) const { return FItems.at(index).get(); }
    int IndexOf(const TKZPrintable *object) const;

    TKZPrintable *Add(std::unique_ptr<TKZPrintable> object);
    // Takes the object out without destroying it; none when it is not held.
    std::unique_ptr<TKZPrintable> Extract(const TKZPrintable *object);
    // Destroys the object; false when it is not held.
    bool Remove(const TKZPrintable *object);
    void Move(int from, int to);
    void Clear();

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TKZPrintable>> FItems;
};
