#include "platform/rounding.h"

#include <gtest/gtest.h>

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    struct Case
    {
        double in;
        int out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {37.795, 38}, {2.4999, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndRejectsZeroDivisor)
{
    struct Case
    {
        int a, b, c, out;
    } cases[] = {
        {8, 96, 72, 11},                // 10.67: font height of 8 pt on a 96 dpi screen
        {10, 96, 72, 13},               // 13.33
        {3, 1, 2, 2},                   // 1.5 goes up, not to even
        {-3, 1, 2, -2},                 // and down for negatives
        {5, 3, -2, -8},                 // negative divisor
        {1, 1, 0, -1},                  // zero divisor
        {2000000000, 4, 2, -1},         // result beyond 32 bits
        {2000000000, 3, 4, 1500000000}, // intermediate product beyond 32 bits
    };
    for (const auto &c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}
