#pragma once

#include <QString>
#include <optional>

// A number as text wherever no mask decides: at most 15 significant digits
// with no trailing zeros ("9171.52", not "9171.519999999999"), "." as the
// decimal separator, as the platform the templates come from writes them.
// Integer fields are no doubles and keep every digit (their own text).
QString DoubleText(double number);
// The text DoubleText gives a number, with two decimals and that separator,
// when the text is a plain decimal with one or two decimals: 12.5 gives
// "12.50" (or "12,50"). Nothing for numbers of any other text (whole ones,
// more decimals, more than fifteen digits, exponents, not finite). Written
// from the number's scaled digits, without the shorter text first.
std::optional<QString> TwoDecimalText(double number, char16_t separator);
// A whole number's decimal digits, as QString::number writes them, without
// going through the locale machinery that a value of every record would pay for.
QString IntegerText(qint64 number);

// 10^k for k from 0 to 15, each held exactly in a double: a whole number of
// up to fifteen digits divided by one of them is correctly rounded.
inline constexpr double ExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The shortest digits that read back as a finite number (at most 17), and the
// decimal exponent of the first: 1234.5 gives "12345" with exponent 3.
struct ShortestDigits
{
    char Digits[17];
    int Count = 0;
    int Exponent = 0;
    bool Negative = false;
};
// False for infinities and NaN.
bool FindShortestDigits(double number, ShortestDigits &out);
