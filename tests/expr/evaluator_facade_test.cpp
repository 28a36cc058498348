#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/errors.h"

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
    EXPECT_EQ(FailureOf([&] { report.ParseCondition("abc", &report); }),
              "Report.Grouping Expression:\r\n'abc' is not a valid floating point value");
    report.SetName("Sales");
    EXPECT_EQ(FailureOf([&] { report.ParseCondition("'a' + 1", &report); }),
              "Sales:\r\n''a' + 1' is not a valid floating point value");
    EXPECT_EQ(FailureOf([&] { report.ParseCondition("abc", nullptr); }),
              "'abc' is not a valid floating point value");
}

} // namespace
