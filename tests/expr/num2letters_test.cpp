#include "expr/num2letters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct SpellCase
{
    uint32_t n;
    const char *words;
};

// Blanks are never merged: empty parts leave their blanks behind.
TEST(Num2LettersSpell, WordsAtTheScaleBoundaries)
{
    const SpellCase cases[] = {
        {0, ""},
        {1, "one"},
        {13, "thirteen"},
        {19, "nineteen"},
        {20, "twenty "},
        {21, "twenty one"},
        {99, "ninety nine"},
        {100, "one hundred "},
        {101, "one hundred one"},
        {110, "one hundred ten"},
        {999, "nine hundred ninety nine"},
        {1000, "one thousand "},
        {1001, "one thousand one"},
        {100000, "one hundred  thousand "},
        {999999, "nine hundred ninety nine thousand nine hundred ninety nine"},
        {1000000, "one million "},
        {1000000000, "one billion "},
        {4294967295u, "four billion two hundred ninety four million nine hundred sixty seven "
                      "thousand two hundred ninety five"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Num2Letters::Spell(c.n), QString::fromLatin1(c.words)) << c.n;
}

struct WordsCase
{
    const char *format;
    double x;
    const char *text;
};

TEST(Num2LettersNumberToWords, FormatsAndRounding)
{
    const WordsCase cases[] = {
        {"", 12.5, "twelve 50"},
        {"", 0.07, "null 07"},
        {"", -3, "minus three 00"},
        {"", 21, "twenty one 00"},
        {"", 2000000000, "two billion 00"},
        {"", 100000, "one hundred  thousand 00"},
        {"N dollars 00 cents", 1234.5, "one thousand two hundred thirty four dollars 50 cents"},
        // Four decimals give 1250, whose trailing zero goes while more than two digits remain.
        {"N and 0000", 7.125, "seven and 125"},
        {"N and 0000", 7.1, "seven and 10"},
        {"N and 0000", 7, "seven and 00"},
        {"N/0", 7.25, "seven/3"},
        // Halves round away from zero on the decimal text, with carries into the whole part.
        {"", 0.125, "null 13"},
        {"", 2.675, "two 68"},
        {"", 0.995, "one 00"},
        {"", 19.999, "twenty 00"},
        {"", -0.001, "minus null 00"},
        // Without a "0" there are no decimals: the amount rounds to whole.
        {"N only", 2.5, "three only"},
        {"N only", 2.4, "two only"},
        // Every "N" gets the words; every copy of the placeholder gets the digits.
        {"N (N) 00/00", 1.05, "one (one) 05/05"},
        {"", 4294967295.0,
         "four billion two hundred ninety four million nine hundred sixty "
         "seven thousand two hundred ninety five 00"},
    };
    for (const auto &c : cases) {
        const auto text = Num2Letters::NumberToWords(QString::fromLatin1(c.format), c.x);
        ASSERT_TRUE(text.has_value()) << c.format << " " << c.x;
        EXPECT_EQ(*text, QString::fromLatin1(c.text)) << c.format << " " << c.x;
    }
}

// Amounts the 32-bit speller cannot cover are refused instead of wrapping around.
TEST(Num2LettersNumberToWords, RefusesWhatCannotBeSpelled)
{
    const double cases[] = {
        4294967296.0, 4294967295.995, 1e30, -1e30, std::numeric_limits<double>::infinity(),
        std::nan("")};
    for (double x : cases)
        EXPECT_FALSE(Num2Letters::NumberToWords(QString(), x).has_value()) << x;
}

} // namespace
