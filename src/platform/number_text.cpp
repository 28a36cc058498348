#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Whole numbers of up to 15 digits print as integers; longer ones would show
// digits beyond the fifteen that a double's text keeps.
constexpr double FirstSixteenDigitNumber = 1e15;

// Digits d1 d2 ... with the decimal exponent of d1, written without an
// exponent as "%g" writes them when the exponent lies in -4..14.
QString FixedLayout(bool negative, const char *digits, int count, int exponent)
{
    char text[40];
    int n = 0;
    if (negative)
        text[n++] = '-';
    if (exponent < 0) {
        text[n++] = '0';
        text[n++] = '.';
        for (int zero = -1; zero > exponent; --zero)
            text[n++] = '0';
        for (int i = 0; i < count; ++i)
            text[n++] = digits[i];
        return QString::fromLatin1(text, n);
    }
    for (int i = 0; i <= exponent; ++i)
        text[n++] = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        text[n++] = '.';
        for (int i = exponent + 1; i < count; ++i)
            text[n++] = digits[i];
    }
    return QString::fromLatin1(text, n);
}

// With fifteen or fewer significant digits, the shortest digits that read
// back as the number are also its fifteen-digit rounding (the number lies
// within half a unit of its last bit of them), laid out as "%g" lays them
// out; nullopt when more digits are needed. Subnormal numbers carry too few
// bits for that and are left to the exact path.
std::optional<QString> ShortestText(double number)
{
    if (std::fabs(number) < std::numeric_limits<double>::min())
        return std::nullopt;
    ShortestDigits shortest;
    if (!FindShortestDigits(number, shortest) || shortest.Count > 15)
        return std::nullopt;
    if (shortest.Exponent < -4 || shortest.Exponent >= 15) {
        char scientific[40];
        const auto written = std::to_chars(scientific, scientific + sizeof scientific, number,
                                           std::chars_format::scientific);
        return QString::fromLatin1(scientific, written.ptr - scientific);
    }
    return FixedLayout(shortest.Negative, shortest.Digits, shortest.Count, shortest.Exponent);
}

// The k-th scaled whole number of ScaledText: m with m / 10^k exactly the
// number's magnitude; nothing when it is not, or m has sixteen digits.
std::optional<qint64> ScaledWhole(double magnitude, int k)
{
    const double scaled = magnitude * ExactPowersOfTen[k];
    if (scaled >= FirstSixteenDigitNumber)
        return std::nullopt;
    const auto whole = static_cast<qint64>(std::llround(scaled));
    if (static_cast<double>(whole) >= FirstSixteenDigitNumber ||
        static_cast<double>(whole) / ExactPowersOfTen[k] != magnitude)
        return std::nullopt;
    return whole;
}

// Numbers with a few decimals, as amounts are, find their shortest digits
// by scaling: the first k for which the number times 10^k rounds to a whole
// m that reads back as the number (m / 10^k, both exact in a double, so the
// quotient is correctly rounded) gives the digits of m. With m below 10^15
// the scaled product is off by far less than a half, so no shorter k is
// missed. Numbers outside the fixed layout's range or needing more digits
// are left to the general path.
std::optional<QString> ScaledText(double number)
{
    const double magnitude = std::fabs(number);
    if (!(magnitude >= 1e-4 && magnitude < FirstSixteenDigitNumber))
        return std::nullopt;
    for (int k = 1; k < 16; ++k) {
        // Past sixteen digits no larger k can do.
        if (magnitude * ExactPowersOfTen[k] >= FirstSixteenDigitNumber)
            return std::nullopt;
        const std::optional<qint64> whole = ScaledWhole(magnitude, k);
        if (!whole)
            continue;
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, *whole);
        const int count = static_cast<int>(written.ptr - digits);
        return FixedLayout(number < 0, digits, count, count - k - 1);
    }
    return std::nullopt;
}

// Fifteen significant digits as QString::number(number, 'g', 15) gives them,
// without its slow exact-digit path. That path rounds a value lying exactly
// halfway up where the shortest-digit formatter rounds to even, so a value
// whose 16th and 17th digits read "50" keeps the slow path.
QString FifteenDigitText(double number)
{
    if (std::optional<QString> scaled = ScaledText(number))
        return *scaled;
    if (std::optional<QString> shortest = ShortestText(number))
        return *shortest;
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

bool FindShortestDigits(double number, ShortestDigits &out)
{
    if (!std::isfinite(number))
        return false;
    char scientific[40];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, number,
                                       std::chars_format::scientific);
    if (written.ec != std::errc())
        return false;
    const char *p = scientific;
    out.Negative = *p == '-';
    p += out.Negative ? 1 : 0;
    out.Count = 0;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            out.Digits[out.Count++] = *p;
    }
    return p < written.ptr &&
           std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, out.Exponent).ec ==
               std::errc();
}

QString IntegerText(qint64 number)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    const auto length = static_cast<qsizetype>(written.ptr - digits);
    QString text(length, Qt::Uninitialized);
    std::copy(digits, written.ptr, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

QString DoubleText(double number)
{
    if (number == 0.0)
        return QStringLiteral("0"); // no "-0"
    if (!std::isfinite(number))
        return QString::number(number, 'g', 15);
    if (number == std::trunc(number) && std::fabs(number) < FirstSixteenDigitNumber)
        return IntegerText(static_cast<qint64>(number));
    return FifteenDigitText(number);
}

// DoubleText takes ScaledText's digits for these numbers: the first k
// whose scaled whole m reads back, laid out with k decimals; m ends in a
// digit other than 0, or m / 10 would have read back at k - 1. When k is 1,
// the hundredths read back too, as 10 m: the number is the double nearest
// m / 10, so times 100 it rounds to 10 m, and 10 m / 100 is correctly
// rounded to that same double. So the hundredths alone decide: they read
// back for one or two decimals, their last two digits are not both 0 for a
// number that is not whole, and the padded text is their digits.
std::optional<QString> TwoDecimalText(double number, char16_t separator)
{
    const double magnitude = std::fabs(number);
    if (!(magnitude < FirstSixteenDigitNumber) || magnitude == std::trunc(magnitude))
        return std::nullopt;
    const std::optional<qint64> cents = ScaledWhole(magnitude, 2);
    if (!cents)
        return std::nullopt;
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, *cents / 100);
    const auto wholeLength = static_cast<qsizetype>(written.ptr - digits);
    const bool minus = number < 0;
    QString text(minus + wholeLength + 3, Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(text.data());
    if (minus)
        *to++ = u'-';
    to = std::copy(digits, written.ptr, to);
    *to++ = separator;
    *to++ = char16_t(u'0' + *cents % 100 / 10);
    *to = char16_t(u'0' + *cents % 10);
    return text;
}
