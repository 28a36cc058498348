#include "platform/number_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// Integer fields print every digit as Qt writes them; the edges of the type
// and the lengths where a digit is added are where a hand-made writer slips.
TEST(IntegerText, WritesWhatQtWrites)
{
    std::vector<qint64> values = {0,
                                  -1,
                                  1,
                                  std::numeric_limits<qint64>::min(),
                                  std::numeric_limits<qint64>::max(),
                                  std::numeric_limits<qint64>::min() + 1};
    for (qint64 power = 1; power <= std::numeric_limits<qint64>::max() / 10; power *= 10)
        for (qint64 value : {power - 1, power, power + 1})
            values.insert(values.end(), {value, -value});
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 10000; ++i)
        values.push_back(static_cast<qint64>(random()) >> (i % 60));
    for (const qint64 value : values)
        ASSERT_EQ(IntegerText(value), QString::number(value)) << value;
}

TEST(IntegerText, WholeDoublesPrintAsIntegers)
{
    EXPECT_EQ(DoubleText(-42.0), "-42");
    EXPECT_EQ(DoubleText(999999999999999.0), "999999999999999");
}

} // namespace
