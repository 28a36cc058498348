/*
 * Tests the single accumulator TKZStat, the collection TKZStats, Aggregates::ReadAggregate, which
 * turns an accumulator into a function result, and Aggregates::FindAggregateCalls, which scans a
 * token list. Fed passes each value text with its null flag to Take under one field type. Read
 * prints the result of ReadAggregate, or a marker when it gives none.
 */
#include "expr/aggregates.h"
#include "expr/functions_field_types.h"
#include "expr/functions_format.h"

#include <gtest/gtest.h>

namespace {

struct Value
{
    const char *text;
    bool isNull;
};

TKZStat Fed(int fieldType, std::initializer_list<Value> values)
{
    TKZStat stat;
    for (const auto &v : values)
        stat.Take(QString::fromUtf8(v.text), v.isNull, fieldType);
    return stat;
}

QString Read(const QString &function, const TKZStat &stat, int fieldType)
{
    const auto value = Aggregates::ReadAggregate(function, stat, fieldType);
    // The marker stands for an empty optional, so a test can tell no result apart from an empty
    // text.
    return value ? value->Text : QStringLiteral("<unevaluated>");
}

TEST(AggregateAccumulator, NumbersSumMinMaxAndCount)
{
    const TKZStat stat =
        Fed(ftFloat,
            {{"1.5", false}, {"", true}, {"-4", false}, {"2.5", false}, {"not a number", false}});
    EXPECT_EQ(stat.Count, 4); // the unreadable text counts as 0, the null not at all
    // The sum is 1.5 - 4 + 2.5 + 0 = 0.
    EXPECT_EQ(stat.Sum, 0.0);
    EXPECT_EQ(stat.Min, -4.0);
    EXPECT_EQ(stat.Max, 2.5);
    EXPECT_FALSE(stat.NullField);

    struct Case
    {
        const char *function;
        const char *text;
        int kind;
    };
    // The sum is 9 and the count 3, so the average is 3. The EX variants read the same accumulator
    // as the plain ones, and only the counts come back as integers.
    const TKZStat sums = Fed(ftCurrency, {{"1.5", false}, {"2.5", false}, {"5", false}});
    const Case cases[] = {
        {"SUM", "9", expr::kindFloat},       {"SUMEX", "9", expr::kindFloat},
        {"AVERAGE", "3", expr::kindFloat},   {"MIN", "1.5", expr::kindFloat},
        {"MAXEX", "5", expr::kindFloat},     {"COUNT", "3", expr::kindInteger},
        {"COUNTEX", "3", expr::kindInteger},
    };
    for (const auto &c : cases) {
        const auto value = Aggregates::ReadAggregate(c.function, sums, ftCurrency);
        ASSERT_TRUE(value) << c.function;
        EXPECT_EQ(value->Text, c.text) << c.function;
        EXPECT_EQ(value->Kind, c.kind) << c.function;
    }
    // An integer field's average is not truncated: 3 / 2 gives 1.5.
    EXPECT_EQ(Read("AVERAGE", Fed(ftInteger, {{"1", false}, {"2", false}}), ftInteger), "1.5");
}

TEST(AggregateAccumulator, NullsAndEmptyLevelsReadZero)
{
    // A null whose text is not empty still counts: some engines print defaults for nulls.
    const TKZStat stat = Fed(ftInteger, {{"", true}, {" ", true}, {"7", true}});
    // Only the null with text 7 is taken; the empty and the blank texts are skipped.
    EXPECT_EQ(stat.Count, 1);
    EXPECT_EQ(stat.Sum, 7.0);

    const TKZStat empty = Fed(ftInteger, {{"", true}});
    // A level that took nothing reads 0 for every function rather than giving no result.
    for (const char *function : {"SUM", "AVERAGE", "MIN", "MAX"})
        EXPECT_EQ(Read(function, empty, ftInteger), "0") << function;
    EXPECT_EQ(Read("COUNT", empty, ftInteger), "0");
}

TEST(AggregateAccumulator, ResetStartsTheLevelAfresh)
{
    TKZStat stat = Fed(ftInteger, {{"5", false}, {"9", false}});
    stat.Reset();
    stat.Take("3", false, ftInteger);
    EXPECT_EQ(stat.Count, 1);
    EXPECT_EQ(stat.Sum, 3.0);
    EXPECT_EQ(stat.Min, 3.0); // not the 0 of the reset
    EXPECT_EQ(stat.Max, 3.0);
}

TEST(AggregateAccumulator, AutoIncrementAndDates)
{
    const TKZStat ids = Fed(ftAutoInc, {{"4", false}, {"9", false}, {"2", false}});
    EXPECT_EQ(ids.Sum, 4.0);
    // SUM and the EX form of AVERAGE on an AutoInc field give a quoted message string instead of a
    // number, while MAX still reads 9.
    EXPECT_EQ(Read("SUM", ids, ftAutoInc), "'[Cannot calculate this for AutoInc field]'");
    EXPECT_EQ(Read("AVERAGEEX", ids, ftAutoInc), "'[Cannot calculate this for AutoInc field]'");
    EXPECT_EQ(Read("MAX", ids, ftAutoInc), "9");

    TFormatSettings us;
    FormatSettingsScope scope(us);
    const TKZStat dates = Fed(
        ftDateTime,
        {{"2024-03-05 10:00:00", false}, {"2023-12-31 23:59:00", false}, {"2024-01-02", false}});
    EXPECT_EQ(dates.Count, 3);
    // Results print in the scope's format settings; MIN picks the 2023 date and SUM of dates gives
    // no result.
    EXPECT_EQ(Read("MIN", dates, ftDateTime), "12/31/2023 11:59:00 PM");
    EXPECT_EQ(Read("MAXEX", dates, ftDateTime), "3/5/2024 10:00:00 AM");
    EXPECT_EQ(Read("COUNT", dates, ftDateTime), "3");
    EXPECT_EQ(Read("SUM", dates, ftDateTime), "<unevaluated>");

    const TKZStat flags = Fed(ftBoolean, {{"True", false}, {"False", false}});
    EXPECT_EQ(flags.Count, 2);
    EXPECT_TRUE(flags.NullField);
    // Booleans are counted, but MAX over them gives no result.
    EXPECT_EQ(Read("COUNT", flags, ftBoolean), "2");
    EXPECT_EQ(Read("MAX", flags, ftBoolean), "<unevaluated>");
}

TEST(AggregateCollection, OneAccumulatorPerFieldAndCondition)
{
    TKZStats stats;
    stats.Add(nullptr, "Amount", "FIELDVAL(Kind)='A'", nullptr);
    stats.Add(nullptr, "Amount", "FIELDVAL(Kind)='B'", nullptr);
    stats.Add(nullptr, "Amount", "FIELDVAL(Kind)='A'", nullptr);
    stats.Add(nullptr, "Amount", "", nullptr);
    // The third Add repeats the first field and condition and reuses its accumulator, so three
    // remain.
    EXPECT_EQ(stats.Count(), 3);
    // Field names match without regard to case, and Item(1) is the Kind B accumulator, second in
    // the order of first addition.
    EXPECT_EQ(stats.Find("AMOUNT", "FIELDVAL(Kind)='B'"), &stats.Item(1));
    EXPECT_EQ(stats.Find("Amount", "fieldval(Kind)='B'"), nullptr); // conditions compare exactly
    EXPECT_EQ(stats.Find("Price", ""), nullptr);
}

TEST(AggregateScan, FindsCallsWithTheirConditions)
{
    const auto calls = Aggregates::FindAggregateCalls(
        BuildTokenList("SUM(Amount) + SUMEX(Amount, FIELDVAL(Kind) = 'A') + MAX(Price + COUNT(ID"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Function, "SUM");
    EXPECT_EQ(calls[0].FirstArgument, "Amount");
    EXPECT_FALSE(calls[0].HasSecondArgument);
    EXPECT_EQ(calls[1].Function, "SUMEX");
    EXPECT_EQ(calls[1].FirstArgument, "Amount");
    EXPECT_EQ(calls[1].Condition, "FIELDVAL(Kind)='A'");

    // Too close to the end to hold a call, and a name without "(".
    EXPECT_TRUE(Aggregates::FindAggregateCalls(BuildTokenList("SUM()")).empty());
    EXPECT_TRUE(Aggregates::FindAggregateCalls(BuildTokenList("SUM + Amount)")).empty());
}

} // namespace
