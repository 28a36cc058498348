#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace {

// Whole numbers of up to 15 digits print as integers; longer ones would show
// digits beyond the fifteen that a double's text keeps.
constexpr double FirstSixteenDigitNumber = 1e15;

// Fifteen significant digits as QString::number(number, 'g', 15) gives them,
// without its slow exact-digit path. That path rounds a value lying exactly
// halfway up where the shortest-digit formatter rounds to even, so a value
// whose 16th and 17th digits read "50" keeps the slow path.
QString FifteenDigitText(double number)
{
    char digits[40];
    const auto scientific =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::scientific, 16);
    const char *mantissa = digits + (digits[0] == '-' ? 1 : 0);
    if (scientific.ec != std::errc() || (mantissa[16] == '5' && mantissa[17] == '0'))
        return QString::number(number, 'g', 15);
    char text[40];
    const auto general =
        std::to_chars(text, text + sizeof text, number, std::chars_format::general, 15);
    return QString::fromLatin1(text, general.ptr - text);
}

} // namespace

QString DoubleText(double number)
{
    if (number == 0.0)
        return QStringLiteral("0"); // no "-0"
    if (!std::isfinite(number))
        return QString::number(number, 'g', 15);
    if (number == std::trunc(number) && std::fabs(number) < FirstSixteenDigitNumber)
        return QString::number(static_cast<qint64>(number));
    return FifteenDigitText(number);
}
