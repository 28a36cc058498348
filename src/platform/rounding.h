#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Every floating-point to integer conversion rounds to nearest with halves to
// even, as the templates' millimetre/pixel mirrors were computed originally.
inline int32_t RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // default FE_TONEAREST: ties to even
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

inline int64_t RoundHalfEven64(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value);
    if (r >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

// The integer scaling the drawing code uses everywhere (font heights from
// points, printer offsets): a * b / c over 64 bits, halves rounded away from
// zero; a zero divisor gives -1.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t absProduct = product < 0 ? -product : product;
    const int64_t absDivisor = c < 0 ? -static_cast<int64_t>(c) : c;
    const int64_t quotient = (absProduct + absDivisor / 2) / absDivisor;
    const int64_t result = negative ? -quotient : quotient;
    if (result > std::numeric_limits<int32_t>::max() ||
        result < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int32_t>(result);
}
