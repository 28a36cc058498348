// Number text of the expression language: always "." as the decimal
// separator, whatever the locale, and at most 15 significant digits.
#include "expr/function_library.h"
#include "platform/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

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
// in the mantissa, and copies it into out without a leading "+". The copy is
// never longer than the text.
bool ValidNumberText(const QString &text, qsizetype begin, qsizetype end, char *out, size_t &length)
{
    length = 0;
    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out[length++] = '-';
        ++i;
    }
    int mantissaDigits = 0;
    auto digits = [&](int &count) {
        while (i < end && text[i] >= u'0' && text[i] <= u'9') {
            out[length++] = char(text[i].unicode());
            ++i;
            ++count;
        }
    };
    digits(mantissaDigits);
    if (i < end && text[i] == u'.') {
        out[length++] = '.';
        ++i;
        digits(mantissaDigits);
    }
    if (mantissaDigits == 0)
        return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        out[length++] = 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            out[length++] = char(text[i].unicode());
            ++i;
        }
        int exponentDigits = 0;
        digits(exponentDigits);
        if (exponentDigits == 0)
            return false;
    }
    return i == end;
}

// Plain decimals of up to fifteen digits, the numbers reports are made of,
// are read without the general path: the digits as a whole number and the
// power of ten both hold exactly in a double, so their quotient is the
// correctly rounded value, the same the general reader gives.
std::optional<double> PlainDecimal(const QString &text, qsizetype begin, qsizetype end)
{
    constexpr int MaxDigits = 15;
    const bool negative = text[begin] == u'-';
    qsizetype i = begin + (negative || text[begin] == u'+' ? 1 : 0);
    qint64 digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++count > MaxDigits)
                return std::nullopt;
            digits = digits * 10 + (c - u'0');
            decimals += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0)
        return std::nullopt;
    const double value = double(digits) / ExactPowersOfTen[decimals];
    return negative ? -value : value;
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
    if (const std::optional<double> plain = PlainDecimal(text, begin, end))
        return plain;
    // Numbers of a report fit the buffer on the stack; longer texts get one
    // on the heap.
    std::array<char, 64> onStack;
    std::string onHeap;
    char *plain = onStack.data();
    if (end - begin > qsizetype(onStack.size())) {
        onHeap.resize(end - begin);
        plain = onHeap.data();
    }
    size_t length = 0;
    if (!ValidNumberText(text, begin, end, plain, length))
        return std::nullopt;
    const std::string_view written(plain, length);
    double value = 0;
    const auto result = std::from_chars(written.data(), written.data() + written.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow does not convert.
        const auto e = written.find('e');
        if (e != std::string_view::npos && written.find('-', e) != std::string_view::npos)
            return 0.0;
        return std::nullopt;
    }
    if (result.ec != std::errc() || result.ptr != written.data() + written.size())
        return std::nullopt;
    return value;
}

} // namespace expr
