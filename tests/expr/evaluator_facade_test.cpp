/*
 * Tests the report's evaluation entry points, ExpressionValue and ParseCondition, and how their
 * failures reach the user. Thrown FscError messages are prefixed with the object to blame, and
 * failures the evaluation gets past are gathered in ExprWarnings. FailureOf runs a call and
 * returns the message of the FscError it throws, or a marker when nothing is thrown.
 */
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "report_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString FailureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const FscError &e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

TEST(EvaluatorFacade, ValuesAndConditions)
{
    TROZedazi report;
    EXPECT_EQ(report.ExpressionValue(0, "2 + 3 * 4", nullptr), "14");
    EXPECT_EQ(report.ExpressionValue(0, "'abc'", nullptr), "abc");
    // ParseCondition gives the number a condition evaluates to: 1 or 0 for comparisons and
    // booleans, 0 for an empty text, and the value itself for arithmetic.
    const std::pair<QString, double> conditions[] = {
        {"1 = 1", 1}, {"1 = 2", 0}, {"", 0}, {"TRUE", 1}, {"7 / 2", 3.5}, {"0 - 2", -2},
    };
    for (const auto &[condition, number] : conditions)
        EXPECT_EQ(report.ParseCondition(condition, nullptr), number) << condition.toStdString();
}

TEST(EvaluatorFacade, FailuresNameTheObject)
{
    TROZedazi report;
    const auto owned = std::make_unique<TKZExpression>(&report);
    TKZExpression *expression = owned.get();
    expression->SetName("Total1");

    EXPECT_EQ(FailureOf([&] { report.ParseCondition("abc", expression); }),
              "Total1:\r\n'abc' is not a valid floating point value");
    // An unnamed report is named Report.Grouping Expression and a named one by its name; with no
    // object, the message carries no prefix.
    EXPECT_EQ(FailureOf([&] { report.ParseCondition("abc", &report); }),
              "Report.Grouping Expression:\r\n'abc' is not a valid floating point value");
    report.SetName("Sales");
    EXPECT_EQ(FailureOf([&] { report.ParseCondition("'a' + 1", &report); }),
              "Sales:\r\n''a' + 1' is not a valid floating point value");
    EXPECT_EQ(FailureOf([&] { report.ParseCondition("abc", nullptr); }),
              "'abc' is not a valid floating point value");
}

// Failures the evaluation gets past once left blanks or bare words in the
// report without a word said; each object now tells each kind of them once.
TEST(EvaluatorFacade, FailuresGotPastBecomeOneWarningPerObjectAndKind)
{
    ReportWithData data({{"Amount", ftFloat, 0}}, {{1.5}, {2.5}});
    // Seventy nested STR calls inside UPPER go past the evaluator's nesting limit, so the result
    // is empty and a warning is kept.
    const QString deep =
        QStringLiteral("STR(").repeated(70) + "1" + QStringLiteral(")").repeated(70);
    auto *deepOne = data.Add<TKZExpression>();
    deepOne->SetName("Deep");
    auto *unknown = data.Add<TKZExpression>();
    unknown->SetName("Unknown");
    auto *fine = data.Add<TKZExpression>();
    fine->SetName("Fine");
    for (int record = 1; record <= 2; ++record) {
        data.GoTo(record);
        EXPECT_EQ(data.report.ExpressionValue(0, "UPPER(" + deep + ")", deepOne), "");
        EXPECT_EQ(data.report.ExpressionValue(0, "SUM(NoSuchField)", unknown), "SUM");
        EXPECT_EQ(data.report.ExpressionValue(0, "SUM(Other)", unknown), "SUM");
        data.report.ExpressionValue(0, "FIELDVAL('Amount') * 2", fine);
    }
    // Two records and two unknown fields still give one warning per object and kind, naming only
    // the first unknown field; Fine adds none.
    EXPECT_EQ(data.report.ExprWarnings.Lines(),
              (QStringList{"Deep: Expression nested too deeply",
                           "Unknown: SUM: 'NoSuchField' is not a field of the data source"}));
    data.report.ExprWarnings.Clear();
    EXPECT_TRUE(data.report.ExprWarnings.Lines().isEmpty());
}

} // namespace
