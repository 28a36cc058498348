// Date functions of the expression language. Dates are read in the locale's
// forms; a text that is not a date may still be a day count.
#include "expr/functions.h"
#include "expr/functions_format.h"

#include <cmath>

using expr::EvaluationContext;
using expr::FunctionCall;
using expr::FunctionResult;

namespace Functions {
namespace {

enum class Reading
{
    Read,
    Empty, // the first argument is empty: the result is empty
    Fails,
};

// What the second argument is: another date, a number of days, or a mask.
enum class Second
{
    Date,
    Days,
    Mask,
};

// Reads the date arguments as date-times, or else as day counts.
Reading ReadArguments(const QString &first, const QString &second, Second kind, double &a,
                      double &b)
{
    const auto asDate = [](const QString &t) { return KzFormat::TextToDateTime(t); };
    const auto asNumber = [](const QString &t) { return expr::ParseNumber(t); };
    const auto readSecond = [&](auto readDate) -> std::optional<double> {
        if (kind == Second::Mask)
            return 0.0;
        return kind == Second::Date ? readDate(second) : asNumber(second);
    };
    auto da = asDate(first);
    auto db = readSecond(asDate);
    if (!da || !db) {
        if (second.isEmpty())
            return Reading::Fails;
        if (first.isEmpty())
            return Reading::Empty;
        da = asNumber(first);
        db = readSecond(asNumber);
        if (!da || !db)
            return Reading::Fails;
    }
    a = *da;
    b = *db;
    return Reading::Read;
}

template <class Op>
FunctionResult DateCall(const FunctionCall &call, int unquotes, Second kind, Op op)
{
    if (call.Arguments.size() < 2)
        return Fails();
    QString first = call.Arguments[0];
    QString second = call.Arguments[1];
    for (int i = 0; i < unquotes; ++i) {
        first = Dequote(first);
        second = Dequote(second);
    }
    double a = 0, b = 0;
    switch (ReadArguments(first, second, kind, a, b)) {
    case Reading::Fails:
        return Fails();
    case Reading::Empty:
        return Value(QString(), expr::kindString);
    case Reading::Read:
        break;
    }
    return op(a, b, second);
}

// Free texts are quoted so that blanks in them keep them one value.
FunctionResult FormatDateTime(EvaluationContext &, const FunctionCall &call)
{
    return DateCall(call, 2, Second::Mask, [](double a, double, const QString &format) {
        return Value(EscapeAndQuote(KzFormat::FormatDateTimeMask(format, a)), expr::kindString);
    });
}

FunctionResult DateTimeDiff(EvaluationContext &, const FunctionCall &call)
{
    return DateCall(call, 1, Second::Date, [](double a, double b, const QString &) {
        return Value(expr::FormatNumber(a - b), expr::kindFloat);
    });
}

FunctionResult AddDateTime(EvaluationContext &, const FunctionCall &call)
{
    return DateCall(call, 1, Second::Days, [](double a, double days, const QString &) {
        return Value(EscapeAndQuote(KzFormat::DateTimeToText(a + days)), expr::kindString);
    });
}

FunctionResult CompareDateTime(EvaluationContext &, const FunctionCall &call)
{
    return DateCall(call, 1, Second::Date, [](double a, double b, const QString &) {
        const int order = a > b ? 1 : (a < b ? -1 : 0);
        return Value(QString::number(order), expr::kindInteger);
    });
}

const Entry kDates[] = {
    {"FORMATDATETIME", FormatDateTime},
    {"DATETIMEDIFF", DateTimeDiff},
    {"ADDDATETIME", AddDateTime},
    {"COMPAREDATETIME", CompareDateTime},
};

} // namespace

std::span<const Entry> DateFunctions()
{
    return kDates;
}

} // namespace Functions
