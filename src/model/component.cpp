/*
 * Implements TKZObjectList, a vector of unique_ptrs whose order is the drawing order, first drawn
 * first. Lookups compare pointers by identity in a linear scan, so every removal by object costs a
 * pass over the list. Extract hands ownership back to the caller, while Remove lets the object be
 * destroyed.
 */
#include "model/component.h"

#include "model/printable.h"

#include <algorithm>

int TKZObjectList::IndexOf(const TKZPrintable *object) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].get() == object)
            return static_cast<int>(i);
    }
    return -1;
}

TKZPrintable *TKZObjectList::Add(std::unique_ptr<TKZPrintable> object)
{
    FItems.push_back(std::move(object));
    return FItems.back().get();
}

std::unique_ptr<TKZPrintable> TKZObjectList::Extract(const TKZPrintable *object)
{
    const int index = IndexOf(object);
    if (index < 0)
        return nullptr;
    // Moves ownership out before the erase so that the object survives being taken off the list.
    auto taken = std::move(FItems[index]);
    FItems.erase(FItems.begin() + index);
    return taken;
}

bool TKZObjectList::Remove(const TKZPrintable *object)
{
    return Extract(object) != nullptr;
}

void TKZObjectList::Move(int from, int to)
{
    // Equal or out-of-range indexes do nothing. `to` is the final index after removal, so Move(0,
    // 2) on A,B,C gives B,C,A.
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    auto item = std::move(FItems[from]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
}

void TKZObjectList::Clear()
{
    // Destroy from the back so that objects never see a half-cleared list.
    while (!FItems.empty()) {
        // The item is moved out and popped before it is destroyed, so its destructor runs with the
        // list already shortened.
        auto last = std::move(FItems.back());
        FItems.pop_back();
    }
}
