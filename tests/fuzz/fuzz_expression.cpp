// Evaluates arbitrary texts as expressions with a small library of variables
// and functions. Failures of the expression are expected; crashes, hangs and
// runaway memory are findings.
#include "expr/evaluator.h"

#include <cstddef>
#include <cstdint>

using namespace expr;

namespace {

// Strips one pair of surrounding single quotes; a lone "'" stays as it is, because both ends must
// be separate characters.
QString Dequote(const QString &s)
{
    return s.size() >= 2 && s.startsWith('\'') && s.endsWith('\'') ? s.mid(1, s.size() - 2) : s;
}

// BROKEN throws, so the evaluator's failure path is reached from a variable; names other than the
// four listed give no value.
std::optional<ExprValue> Variable(EvaluationContext &, const QString &name)
{
    if (name == QLatin1String("PAGENUMBER"))
        return ExprValue{QStringLiteral("3"), kindInteger};
    if (name == QLatin1String("PAGECOUNT"))
        return ExprValue{PageCountPlaceholder, kindSymbol};
    if (name == QLatin1String("EMPTYSTR"))
        return ExprValue{QString(), kindString};
    if (name == QLatin1String("BROKEN"))
        throw ExpressionFailure(QStringLiteral("broken"));
    return std::nullopt;
}

// Each branch checks the argument count before indexing; value(0) gives an empty string when STR,
// UPPER or INT has no argument. UPPER only adds quotes and does not change case.
FunctionResult Call(EvaluationContext &, const FunctionCall &call)
{
    const QStringList &a = call.Arguments;
    if (call.Name == QLatin1String("STR") || call.Name == QLatin1String("UPPER"))
        return FunctionResult::Of(u'\'' + Dequote(a.value(0)) + u'\'', kindString);
    if (call.Name == QLatin1String("CONCAT") && a.size() == 2)
        return FunctionResult::Of(Dequote(a[0]) + Dequote(a[1]), kindString);
    if (call.Name == QLatin1String("REPLACE") && a.size() == 3 && !a[1].isEmpty())
        return FunctionResult::Of(QString(a[0]).replace(a[1], a[2]).left(1 << 16), kindSymbol);
    if (call.Name == QLatin1String("IIF") && a.size() == 3)
        return FunctionResult::Of(a[0] == QLatin1String("True") ? a[1] : a[2], kindSymbol);
    if (call.Name == QLatin1String("INT")) {
        // Text that is not a number falls through to Unevaluated.
        if (const auto v = ParseNumber(a.value(0)))
            return FunctionResult::Of(FormatNumber(std::trunc(*v)), kindFloat);
    }
    if (call.Name == QLatin1String("SUM") || call.Name == QLatin1String("SUMEX"))
        return FunctionResult::NameOnly();
    if (call.Name == QLatin1String("ORDINALNUMBER"))
        throw ExpressionFailure(QStringLiteral("not an integer"));
    return FunctionResult::Unevaluated();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    EvaluationContext context;
    ExpressionEvaluator evaluator(context, {&Variable, &Call});
    try {
        const QString value = evaluator.ExpressionValue(text);
        ExpressionEvaluator::ConditionNumber(value, QStringLiteral(","));
    } catch (const ExpressionFailure &) {
    }
    return 0;
}
