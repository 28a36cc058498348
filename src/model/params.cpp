/*
 * The setters of TkzParam store a value only when it differs, and then tell the owning list, which
 * marks its report modified. A parameter without a list, or a list without a report, changes
 * silently. AddItem builds on Add, so one call can mark the report modified several times. Assign
 * rebuilds the list through AddItem.
 */
#include "model/params.h"

#include "model/trozedazi.h"

namespace {
// Returns whether the field changed, so unchanged writes never mark the report modified.
template <class T> bool StoreIfDifferent(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

bool TkzParam::IsAcceptedDataType(int value)
{
    // Accepts 1 through 7 and 9 through 11; 8 and every other value is rejected.
    return (value >= 1 && value <= 7) || (value >= 9 && value <= 11);
}

void TkzParam::Changed()
{
    if (FList)
        FList->Changed();
}

void TkzParam::SetName(const QString &value)
{
    if (StoreIfDifferent(FName, value))
        Changed();
}

void TkzParam::SetDataType(int value)
{
    // A rejected type is dropped silently and the old one stays, which by default is 3.
    if (IsAcceptedDataType(value) && StoreIfDifferent(FDataType, value))
        Changed();
}

void TkzParam::SetIsNull(bool value)
{
    if (StoreIfDifferent(FIsNull, value))
        Changed();
}

void TkzParam::SetValuePrompt(bool value)
{
    if (StoreIfDifferent(FValuePrompt, value))
        Changed();
}

void TkzParam::SetValue(const QString &value)
{
    if (StoreIfDifferent(FValue, value))
        Changed();
}

void TkzParam::SetPromptText(const QString &value)
{
    if (StoreIfDifferent(FPromptText, value))
        Changed();
}

void TkzParamList::Changed()
{
    if (FReport)
        FReport->SetModified(true);
}

TkzParam *TkzParamList::Add()
{
    FItems.push_back(std::make_unique<TkzParam>(this));
    Changed();
    return FItems.back().get();
}

TkzParam *TkzParamList::AddItem(const QString &AName, const QString &APromptText,
                                const QString &AValue, bool AIsNull, bool AValuePrompt,
                                int ADataType)
{
    // Add has already reported a change, so even an item set entirely to defaults marks the report
    // modified.
    TkzParam *item = Add();
    item->SetName(AName);
    item->SetPromptText(APromptText);
    item->SetValue(AValue);
    item->SetIsNull(AIsNull);
    item->SetValuePrompt(AValuePrompt);
    item->SetDataType(ADataType);
    return item;
}

int TkzParamList::IndexOf(const QString &ParamName) const
{
    for (int i = 0; i < Count(); ++i) {
        // The first match wins, so among names that differ only in case, the later ones are never
        // found.
        if (FItems[i]->Name().compare(ParamName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TkzParamList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TkzParamList::Clear()
{
    // Clearing an empty list leaves the modified flag alone.
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

void TkzParamList::Assign(const TkzParamList &source)
{
    // Self-assignment returns early, since clearing first would erase the source.
    if (&source == this)
        return;
    // Clears directly rather than through Clear. The report is therefore marked by Changed below
    // and by the changes made while items are added.
    FItems.clear();
    for (const auto &item : source)
        AddItem(item->Name(), item->PromptText(), item->Value(), item->IsNull(),
                item->ValuePrompt(), item->DataType());
    // Marks the report even when both lists were empty.
    Changed();
}
