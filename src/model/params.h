/*
 * Declares query parameters and the list that owns them. Each TkzParam keeps a back pointer to its
 * list, and each list keeps one to its report, so every change made through a setter climbs to the
 * report's modified flag. The list owns its items through unique_ptrs and cannot be copied; Assign
 * copies the values instead.
 */
#pragma once

#include "model/component.h"

#include <QString>
#include <memory>
#include <vector>

class TROZedazi;
class TkzParamList;

// A query parameter of the report's SQL and how to prompt for it.
class TkzParam : public TKZPersistent
{
public:
    // The list pointer is not owned. It is fixed at construction, and no setter changes it.
    explicit TkzParam(TkzParamList *list = nullptr) : FList(list) {}
    QString ClassName() const override { return QStringLiteral("TkzParam"); }

    const QString &Name() const { return FName; }
    void SetName(const QString &value);
    // Field type code: 1-7 and 9-11 are accepted, anything else is ignored.
    int DataType() const { return FDataType; }
    void SetDataType(int value);
    bool IsNull() const { return FIsNull; }
    void SetIsNull(bool value);
    bool ValuePrompt() const { return FValuePrompt; }
    void SetValuePrompt(bool value);
    const QString &Value() const { return FValue; }
    void SetValue(const QString &value);
    const QString &PromptText() const { return FPromptText; }
    void SetPromptText(const QString &value);

    static bool IsAcceptedDataType(int value);

private:
    void Changed();

    // Null for a free-standing parameter, whose changes reach no report.
    TkzParamList *FList;
    QString FName;
    // By default a new parameter has type 3, is not null, is prompted for, has value "0" and has
    // an empty prompt text.
    int FDataType = 3;
    bool FIsNull = false;
    bool FValuePrompt = true;
    QString FValue = QStringLiteral("0");
    QString FPromptText;
};

class TkzParamList
{
public:
    explicit TkzParamList(TROZedazi *report = nullptr) : FReport(report) {}
    // Copying is disabled because items are uniquely owned; Assign copies their values into
    // another list.
    TkzParamList(const TkzParamList &) = delete;
    TkzParamList &operator=(const TkzParamList &) = delete;

    TROZedazi *Report() const { return FReport; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // at() throws std::out_of_range for a bad index rather than returning null.
    TkzParam *Items(int index) const { return FItems.at(index).get(); }
    TkzParam *operator[](int index) const { return Items(index); }

    TkzParam *Add();
    TkzParam *AddItem(const QString &AName, const QString &APromptText, const QString &AValue,
                      bool AIsNull, bool AValuePrompt, int ADataType);
    // Case-insensitive; -1 when absent.
    int IndexOf(const QString &ParamName) const;
    void Delete(int index);
    void Clear();
    // Copies the items of another list (values only).
    void Assign(const TkzParamList &source);

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Marks the owning report modified.
    void Changed();

private:
    // Not owned and may be null, in which case Changed does nothing.
    TROZedazi *FReport;
    std::vector<std::unique_ptr<TkzParam>> FItems;
};
