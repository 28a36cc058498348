#include "expr/num2letters.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <limits>

namespace Num2Letters {
namespace {

const std::array<const char *, 20> kUnits = {
    "",         "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};

const std::array<const char *, 10> kTens = {"",      "ten",   "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety"};

struct RoundedDigits
{
    QString whole;    // no sign, at least one digit
    QString fraction; // exactly the requested number of decimals
};

// Adds one unit in the last place of a string of decimal digits.
void IncrementDigits(QString &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

// Rounds a non-negative value to the given decimals on its shortest decimal
// text, halves away from zero, so that 2.675 keeps the 8 a reader expects.
RoundedDigits RoundToDecimals(double value, qsizetype decimals)
{
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);

    bool roundUp = false;
    if (fraction.size() > decimals) {
        roundUp = fraction[decimals] >= u'5';
        fraction.truncate(decimals);
    }
    fraction = fraction.leftJustified(decimals, u'0');
    if (roundUp) {
        QString digits = whole + fraction;
        IncrementDigits(digits);
        whole = digits.left(digits.size() - decimals);
        fraction = digits.right(decimals);
    }
    return {whole, fraction};
}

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
    const QString placeholder = format.isEmpty() ? QStringLiteral("00") : DigitPlaceholder(format);
    const RoundedDigits rounded = RoundToDecimals(std::fabs(x), placeholder.size());
    const std::optional<uint32_t> whole = WholeNumber(rounded.whole);
    if (!whole)
        return std::nullopt;

    const QString words = *whole == 0 ? QStringLiteral("null") : Spell(*whole).trimmed();
    QString result;
    if (format.isEmpty()) {
        result = words + u' ' + rounded.fraction;
    } else {
        QString digits = rounded.fraction.isEmpty() ? QStringLiteral("0") : rounded.fraction;
        while (digits.size() > 2 && digits.endsWith(u'0'))
            digits.chop(1);
        result = format;
        result.replace(u'N', words);
        if (!placeholder.isEmpty())
            result.replace(placeholder, digits);
    }
    if (x < 0)
        result.prepend(QStringLiteral("minus "));
    return result;
}

} // namespace Num2Letters
