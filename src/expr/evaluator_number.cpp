// Number text of the expression language: always "." as the decimal
// separator, whatever the locale, and at most 15 significant digits.
#include "expr/function_library.h"
#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace expr {

QString FormatNumber(double value)
{
    return DoubleText(value);
}

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Accepts [sign] digits [. digits] [E [sign] digits] with at least one digit
// in the mantissa, and copies it into out without a leading "+".
bool ValidNumberText(const QString &text, qsizetype begin, qsizetype end, std::string &out)
{
    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out += '-';
        ++i;
    }
    int mantissaDigits = 0;
    auto digits = [&](int &count) {
        while (i < end && text[i] >= u'0' && text[i] <= u'9') {
            out += char(text[i].unicode());
            ++i;
            ++count;
        }
    };
    digits(mantissaDigits);
    if (i < end && text[i] == u'.') {
        out += '.';
        ++i;
        digits(mantissaDigits);
    }
    if (mantissaDigits == 0)
        return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            out += char(text[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        digits(exponentDigits);
        if (exponentDigits == 0)
            return false;
    }
    return i == end;
}

} // namespace

std::optional<double> ParseNumber(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    std::string plain;
    plain.reserve(end - begin);
    if (!ValidNumberText(text, begin, end, plain))
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow does not convert.
        const auto e = plain.find('e');
        if (e != std::string::npos && plain.find('-', e) != std::string::npos)
            return 0.0;
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

} // namespace expr
