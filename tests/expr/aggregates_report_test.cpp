/*
 * Checks aggregates inside a whole report. Each test builds the sample data, adds printable
 * objects and runs PrepareAll so the report gathers aggregate calls field by field. It then feeds
 * records and reads the printed values. The accumulators of each calculation level are read
 * through Aggregates::StatsOf, and a level with nothing to gather has none, as the page level
 * shows. FeedRecords resets the group level at each group break before filling every level. Each
 * test owns its report, so nothing passes between tests.
 */
#include "expr/aggregates.h"
#include "expr/functions_format.h"
#include "functions_test_support.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

namespace {

// Records of two groups (A, B) with an amount, a kind, an id and a date.
ReportWithData Sales()
{
    // Group A holds records 1 and 2 and group B holds records 3 and 4. Record 3 has a null Amount
    // and record 4 a null Created, which the tests use to show nulls left out of counts, sums and
    // minimums.
    return ReportWithData({{"Grp", ftString, 1},
                           {"Amount", ftFloat, 8},
                           {"Kind", ftString, 1},
                           {"ID", ftAutoInc, 4},
                           {"Created", ftDateTime, 8}},
                          {{"A", 1.5, "A", 1, QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
                           {"A", 2.5, "B", 2, QDateTime(QDate(2023, 12, 31), QTime(23, 59))},
                           {"B", QVariant(), "A", 3, QDateTime(QDate(2024, 1, 2), QTime())},
                           {"B", 4, "A", 4, QVariant()}});
}

// Calls PrepareAggregates once per listed field, so every field has its accumulators before any
// record is fed; tests call it after all objects are added.
void PrepareAll(TROZedazi &report)
{
    QStringList fields;
    report.GetFieldList(fields);
    for (const QString &field : fields)
        report.PrepareAggregates(field);
}

// Walks the records as the page formatter does: a group break resets the
// group level, every record fills every level.
void FeedRecords(ReportWithData &r, int count, const std::function<void(int)> &afterRecord)
{
    QString group;
    for (int n = 1; n <= count; ++n) {
        r.GoTo(n);
        const QString g = r.report.DSFieldValue("Grp");
        // The n == 1 test resets before the first record even if its group text matched the empty
        // starting value of group.
        if (n == 1 || g != group)
            Aggregates::ResetLevel(r.report, ctGroup);
        group = g;
        // Filling after the reset puts the first record of a new group into the fresh group level;
        // afterRecord then sees values that include this record.
        Aggregates::FillAll(r.report);
        afterRecord(n);
    }
}

TEST(AggregatesInAReport, GroupAndRunningTotals)
{
    ReportWithData r = Sales();
    // With amounts 1.5, 2.5, null and 4, the group sum restarts at record 3 and reads 0 there,
    // while running, given no calculation type, keeps adding across groups up to 8.
    auto *groupSum = r.Add<TKZExpression>(biGroupTotals);
    groupSum->SetCalcType(ctGroup);
    groupSum->SetText("SUM(Amount)");
    auto *running = r.Add<TKZExpression>(biGroupTotals);
    running->SetText("SUM(Amount)");
    auto *counts = r.Add<TKZExpression>(biGroupTotals);
    counts->SetCalcType(ctGroup);
    counts->SetText("'n=' + STR(COUNT(Amount))");
    r.report.GroupTotalsBand()->SetVisible(true);
    PrepareAll(r.report);
    ASSERT_TRUE(Aggregates::StatsOf(r.report, ctGroup));
    ASSERT_TRUE(Aggregates::StatsOf(r.report, ctReport));
    // Both group objects aggregate Amount without a condition, so SUM and COUNT share one group
    // accumulator.
    EXPECT_EQ(Aggregates::StatsOf(r.report, ctGroup)->Count(), 1);
    EXPECT_EQ(Aggregates::StatsOf(r.report, ctPage), nullptr);

    QStringList seen;
    FeedRecords(r, 4, [&](int) {
        seen << groupSum->GetValue() + "|" + running->GetValue() + "|" + counts->GetValue();
    });
    // The null amount of record 3 is not counted.
    EXPECT_EQ(seen, QStringList({"1.5|1.5|n=1", "4|4|n=2", "0|4|n=0", "4|8|n=1"}));
}

TEST(AggregatesInAReport, ConditionsGetTheirOwnAccumulators)
{
    ReportWithData r = Sales();
    // Kind A picks records 1, 3 and 4, whose amounts 1.5, null and 4 sum to 5.5; the identical
    // text of again reuses this accumulator.
    auto *a = r.Add<TKZExpression>(biTotals);
    a->SetText("SUMEX(Amount, FIELDVAL(Kind) = 'A')");
    auto *again = r.Add<TKZExpression>(biTotals);
    again->SetText("SUMEX(Amount, FIELDVAL(Kind) = 'A')");
    auto *b = r.Add<TKZExpression>(biTotals);
    // COUNTEX with Kind B counts record 2 only, and COUNT(Amount) counts the three amounts that
    // are not null.
    b->SetText("<<<COUNTEX(Amount, FIELDVAL(Kind) = 'B')>>> of <<<COUNT(Amount)>>>");
    auto *noCondition = r.Add<TKZExpression>(biTotals);
    noCondition->SetText("SUMEX(Amount)");
    PrepareAll(r.report);
    ASSERT_TRUE(Aggregates::StatsOf(r.report, ctReport));
    // Three field-and-condition pairs remain: Amount with Kind A, Amount with Kind B, and Amount
    // with no condition.
    EXPECT_EQ(Aggregates::StatsOf(r.report, ctReport)->Count(), 3);

    FeedRecords(r, 4, [](int) {});
    EXPECT_EQ(a->GetValue(), "5.5");
    EXPECT_EQ(b->GetValue(), "1 of 3");
    // SUMEX with one argument is not evaluated and prints as its tokens joined by blanks.
    EXPECT_EQ(noCondition->GetValue(), "SUMEX ( Amount )");
}

TEST(AggregatesInAReport, DatesAutoIncrementsAndUnknownFields)
{
    TFormatSettings us;
    // The expected date texts assume the format settings put in place by this scope.
    FormatSettingsScope scope(us);
    ReportWithData r = Sales();
    // MIN and MAX of Created skip the null date of record 4, and AVERAGE is (1.5 + 2.5 + 4) / 3
    // printed to 15 significant digits. MAX(amount) shows that field names match without regard to
    // case.
    const std::pair<const char *, const char *> cases[] = {
        {"MIN(Created)", "12/31/2023 11:59:00 PM"},
        {"MAX(Created)", "3/5/2024 10:00:00 AM"},
        {"SUM(ID)", "[Cannot calculate this for AutoInc field]"},
        {"MAX(ID)", "4"},
        {"AVERAGE(Amount)", "2.66666666666667"},
        {"MIN(Amount)", "1.5"},
        {"MAX(amount)", "4"},
    };
    std::vector<TKZExpression *> objects;
    for (const auto &[text, value] : cases) {
        objects.push_back(r.Add<TKZExpression>(biTotals));
        objects.back()->SetText(text);
    }
    auto *unknown = r.Add<TKZExpression>(biTotals);
    unknown->SetText("SUM(Price)");
    auto *hidden = r.Add<TKZExpression>(biTotals);
    hidden->SetText("COUNT(Kind)");
    // A hidden object gets no accumulator, so its aggregate prints only the function name.
    hidden->SetVisible(false);
    PrepareAll(r.report);
    FeedRecords(r, 4, [](int) {});
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->GetValue(), cases[i].second) << cases[i].first;
    EXPECT_EQ(unknown->GetValue(), "SUM");
    EXPECT_EQ(hidden->GetValue(), "COUNT");
}

// Sums of money amounts print as the amounts add up on paper, not with the
// noise of their binary sum (600.5999999999999).
TEST(AggregatesInAReport, SumsOfAmountsShowNoBinaryNoise)
{
    ReportWithData r({{"Grp", ftString, 1}, {"Amount", ftFloat, 8}},
                     {{"A", 100.1}, {"A", 200.2}, {"A", 300.3}});
    auto *sum = r.Add<TKZExpression>(biTotals);
    sum->SetText("SUM(Amount)");
    auto *average = r.Add<TKZExpression>(biTotals);
    average->SetText("AVERAGE(Amount)");
    PrepareAll(r.report);
    FeedRecords(r, 3, [](int) {});
    EXPECT_EQ(sum->GetValue(), "600.6");
    EXPECT_EQ(average->GetValue(), "200.2");
}

TEST(AggregatesInAReport, SearchedTextsAndLevels)
{
    ReportWithData r = Sales();
    r.report.SetGroupExpression("IIF(SUM(Amount) > 2, 'x', 'y')");
    r.report.DataBand()->SetHighlightCondition("COUNT(Kind) > 1");
    auto *label = r.Add<TKZLabel>(biPageFooter);
    label->SetOnPrint("LEFT := MAX(ID);");
    label->SetHighlightCondition("MIN(ID) > 0");
    auto *box = r.Add<TKZDBCheckbox>(biPageFooter);
    box->SetVisible(false);
    box->SetConditionTrue("SUM(ID) > 3");
    auto *pageBox = CreatePrintable<TKZDBCheckbox>(&r.report);
    pageBox->SetVisible(false);
    pageBox->SetConditionTrue("COUNT(Grp) > 3");
    auto *pageTotal = CreatePrintable<TKZExpression>(&r.report);
    pageTotal->SetCalcType(ctPage);
    pageTotal->SetText("Total: <<<SUM(Amount)>>>");
    PrepareAll(r.report);

    const TKZStats *summary = Aggregates::StatsOf(r.report, ctReport);
    ASSERT_TRUE(summary);
    for (const char *field : {"Amount", "Kind", "ID"})
        EXPECT_TRUE(summary->Find(field, "")) << field;
    // Amount comes from the grouping expression, Kind from the data band's highlight condition
    // (the only place it appears), and ID from the label and box texts.
    EXPECT_FALSE(summary->Find("Grp", "")); // the page-level box is hidden
    ASSERT_TRUE(summary->Find("Amount", ""));
    // The Amount accumulator belongs to the report, which owns the grouping expression naming it.
    EXPECT_EQ(summary->Find("Amount", "")->Component, &r.report);
    ASSERT_TRUE(Aggregates::StatsOf(r.report, ctPage));
    EXPECT_TRUE(Aggregates::StatsOf(r.report, ctPage)->Find("Amount", ""));
    ASSERT_TRUE(summary->Find("Amount", ""));

    // A new page resets the page level only.
    r.GoTo(1);
    Aggregates::FillAll(r.report);
    Aggregates::ResetLevel(r.report, ctPage);
    r.GoTo(2);
    Aggregates::FillAll(r.report);
    // Only record 2 reaches the page level after the reset, so the page total is 2.5, while the
    // report level holds 1.5 + 2.5 = 4.
    EXPECT_EQ(pageTotal->GetValue(), "Total: 2.5");
    EXPECT_EQ(summary->Find("Amount", "")->Sum, 4.0);
}

TEST(AggregatesInAReport, ConditionsThatAreNoNumberNameTheirObject)
{
    ReportWithData r = Sales();
    auto *e = r.Add<TKZExpression>(biTotals);
    e->SetName("Odd");
    e->SetText("SUMEX(Amount, 'abc')");
    PrepareAll(r.report);
    r.GoTo(1);
    try {
        // The condition 'abc' is evaluated while record 1 is filled and is not a number, so
        // FillAll throws an FscError whose message starts with the object's name and a CRLF.
        Aggregates::FillAll(r.report);
        FAIL() << "the condition abc must fail";
    } catch (const FscError &error) {
        EXPECT_TRUE(error.message().startsWith("Odd:\r\n")) << error.message().toStdString();
    }
}

} // namespace
