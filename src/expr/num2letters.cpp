/*
 * Spells the whole part of an amount in English words and places it, with the rounded fraction
 * digits, into a format pattern. NumberToWords rounds the absolute value to as many decimals as
 * the pattern's first run of zeros through KzFormat::RoundDecimalText, requires the whole digits
 * to fit 32 bits, spells them with the recursive Spell, then fills the pattern and puts "minus" in
 * front of negative amounts.
 */
#include "expr/num2letters.h"

#include "expr/functions_format.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <limits>

namespace Num2Letters {
namespace {

// Index 0 is empty so that a zero remainder, as in 20 or 300, adds no word.
const std::array<const char *, 20> kUnits = {
    "",         "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};

const std::array<const char *, 10> kTens = {"",      "ten",   "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety"};

// Fails on text toULongLong cannot read and on values above 4294967295, the range Spell takes.
std::optional<uint32_t> WholeNumber(const QString &digits)
{
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok);
    if (!ok || n > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

// The run of "0" that starts at the format's first "0".
QString DigitPlaceholder(const QString &format)
{
    const qsizetype first = format.indexOf(u'0');
    if (first < 0)
        return {};
    qsizetype end = first;
    while (end < format.size() && format[end] == u'0')
        ++end;
    return format.mid(first, end - first);
}

} // namespace

// Recursion by scale: 1234 gives Spell(1) + " thousand " + Spell(234), that is "one thousand two
// hundred thirty four".
QString Spell(uint32_t n)
{
    const auto unit = [](uint32_t i) { return QString::fromLatin1(kUnits[i]); };
    if (n == 0)
        return {};
    if (n < 20)
        return unit(n);
    if (n < 100)
        return QString::fromLatin1(kTens[n / 10]) + u' ' + Spell(n % 10);
    if (n < 1000)
        return unit(n / 100) + QStringLiteral(" hundred ") + Spell(n % 100);
    if (n < 1000000)
        return Spell(n / 1000) + QStringLiteral(" thousand ") + Spell(n % 1000);
    if (n < 1000000000)
        return Spell(n / 1000000) + QStringLiteral(" million ") + Spell(n % 1000000);
    return Spell(n / 1000000000) + QStringLiteral(" billion ") + Spell(n % 1000000000);
}

std::optional<QString> NumberToWords(const QString &format, double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    // The placeholder's length is the number of decimals: "N and 00/100" rounds to 2, and a format
    // without any "0" rounds to whole numbers.
    const QString placeholder = format.isEmpty() ? QStringLiteral("00") : DigitPlaceholder(format);
    const KzFormat::DecimalDigits rounded =
        KzFormat::RoundDecimalText(std::fabs(x), static_cast<int>(placeholder.size()));
    const std::optional<uint32_t> whole = WholeNumber(rounded.whole);
    if (!whole)
        return std::nullopt;

    const QString words = *whole == 0 ? QStringLiteral("null") : Spell(*whole).trimmed();
    QString result;
    if (format.isEmpty()) {
        result = words + u' ' + rounded.fraction;
    } else {
        // Trailing zeros past two digits are dropped, so a fraction "5000" becomes "50", and a
        // missing fraction prints as "0".
        QString digits = rounded.fraction.isEmpty() ? QStringLiteral("0") : rounded.fraction;
        while (digits.size() > 2 && digits.endsWith(u'0'))
            digits.chop(1);
        result = format;
        result.replace(u'N', words);
        if (!placeholder.isEmpty())
            result.replace(placeholder, digits);
    }
    // The sign goes before the whole filled pattern, format text included, since rounding used the
    // absolute value.
    if (x < 0)
        result.prepend(QStringLiteral("minus "));
    return result;
}

} // namespace Num2Letters
