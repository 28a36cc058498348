// Numeric functions of the expression language. A result that is not a
// finite number (SQRT(-1), LN(0), overflow) leaves the call unevaluated.
#include "expr/functions.h"

#include <cmath>

using expr::EvaluationContext;
using expr::FunctionCall;
using expr::FunctionResult;

namespace Functions {
namespace {

// Every numeric function ends here: a NaN or infinite result fails the call instead of printing,
// so SQRT(-1), LN(0) or EXP(1000) stays unevaluated, while a finite value is written by
// FormatNumber as a float.
FunctionResult NumberResult(double value)
{
    if (!std::isfinite(value))
        return Fails();
    return Value(expr::FormatNumber(value), expr::kindFloat);
}

// One instance per one-argument function: only the first argument is read, a missing one reads as
// an empty text through value(0), and an argument ParseNumber cannot read fails the call.
template <double (*Op)(double)> FunctionResult Unary(EvaluationContext &, const FunctionCall &call)
{
    const auto x = expr::ParseNumber(call.Arguments.value(0));
    if (!x)
        return Fails();
    return NumberResult(Op(*x));
}

double Int(double x)
{
    return std::trunc(x);
}
double Abs(double x)
{
    return std::fabs(x);
}
double Frac(double x)
{
    return x - std::trunc(x);
}
double Sqrt(double x)
{
    return std::sqrt(x);
}
// ROUND(2.5) gives 2, ROUND(3.5) gives 4 and ROUND(-2.5) gives -2.
double RoundEven(double x)
{
    return std::nearbyint(x); // the default rounding mode sends ties to even
}
double Exp(double x)
{
    return std::exp(x);
}
double Ln(double x)
{
    return std::log(x);
}
double Cos(double x)
{
    return std::cos(x);
}
double Sin(double x)
{
    return std::sin(x);
}
double Tan(double x)
{
    return std::tan(x);
}
double Atan(double x)
{
    return std::atan(x);
}

// Fewer than two arguments fails; only the base is dequoted before it is read, and a NaN result
// such as POWER(-8, 0.5) fails through NumberResult.
FunctionResult Power(EvaluationContext &, const FunctionCall &call)
{
    if (call.Arguments.size() < 2)
        return Fails();
    const auto x = expr::ParseNumber(Dequote(call.Arguments[0]));
    const auto y = expr::ParseNumber(call.Arguments[1]);
    if (!x || !y)
        return Fails();
    return NumberResult(std::pow(*x, *y));
}

const Entry kMath[] = {
    {"INT", Unary<Int>},         {"ABS", Unary<Abs>}, {"FRAC", Unary<Frac>}, {"SQRT", Unary<Sqrt>},
    {"ROUND", Unary<RoundEven>}, {"EXP", Unary<Exp>}, {"LN", Unary<Ln>},     {"COS", Unary<Cos>},
    {"SIN", Unary<Sin>},         {"TAN", Unary<Tan>}, {"ATAN", Unary<Atan>}, {"POWER", Power},
};

} // namespace

std::span<const Entry> MathFunctions()
{
    return kMath;
}

} // namespace Functions
