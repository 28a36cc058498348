#pragma once

#include "expr/function_library.h"
#include "templates/kzparser.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TROZedazi;
class TKZComponent;

// One accumulator of an aggregate call: a field and, for the conditional
// forms, a condition. It reads the report's current record when filled.
class TKZStat
{
public:
    TROZedazi *OwnReport = nullptr;
    QString Field;
    bool NullField = true;
    double Sum = 0;
    double Min = 0;
    double Max = 0;
    int32_t Count = 0;
    QString Condition;
    // The object whose text holds the call; its calculation type evaluates
    // the condition.
    TKZComponent *Component = nullptr;

    void Reset();
    // Takes the report's current record when the condition holds. A
    // condition that is neither Boolean nor a number raises with the
    // component's name in front.
    void Fill();
    // Takes one value of a field of the given type.
    void Take(const QString &text, bool isNull, int fieldType);
};

// The accumulators of one calculation level.
class TKZStats
{
public:
    // Adds a reset accumulator unless one with this field and condition exists.
    TKZStat &Add(TROZedazi *report, const QString &field, const QString &condition,
                 TKZComponent *component);
    // Field without case, condition exactly; null when there is none.
    TKZStat *Find(const QString &field, const QString &condition) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    TKZStat &Item(int index) const { return *FItems.at(index); }
    void ResetAll();
    void FillAll();

private:
    std::vector<std::unique_ptr<TKZStat>> FItems;
};

namespace Aggregates {

// The aggregate functions and whether they take a condition.
bool IsAggregateFunction(const QString &name);
bool IsConditionalAggregate(const QString &name);

// The collection of a calculation level (0 summary, 1 page, 2 group,
// 3 subgroup 1, 4 subgroup 2); null when it was not created.
TKZStats *StatsOf(const TROZedazi &report, int calcType);
// The same, created on first need.
TKZStats &EnsureStatsOf(TROZedazi &report, int calcType);

// ---- what the page formatter calls ----
// Once before the first record and whenever a level starts afresh (a group
// whose expression changed, a new page). The summary level is never reset
// during a run.
void ResetLevel(TROZedazi &report, int calcType);
// Once for every printed record: every accumulator of every level.
void FillAll(TROZedazi &report);

// One aggregate call found in an expression: the first argument and the
// trimmed second (the condition), both as the argument collector joins them.
struct FoundCall
{
    QString Function;
    QString FirstArgument;
    QString Condition;
    bool HasSecondArgument = false;
};
std::vector<FoundCall> FindAggregateCalls(const TokenList &tokens);

// The value an aggregate function reads from its accumulator for a field of
// the given type; nullopt leaves the name in place.
std::optional<expr::ExprValue> ReadAggregate(const QString &function, const TKZStat &stat,
                                             int fieldType);

} // namespace Aggregates
