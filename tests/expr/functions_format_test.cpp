/*
 * Tests KzFormat's date and number handling under swapped TFormatSettings: day-count encoding,
 * date masks, reading dates back, float masks, the two-decimal fixed form and reading locale
 * numbers. FormatSettingsScope installs settings for its lifetime, so an expectation depends on
 * the innermost scope, and a later scope in a test overrides the earlier one until the test ends.
 * The rounding tests compare separate routes to the same text: RoundDecimalText against
 * RoundQtDecimalText, FixedTwoDecimals against FixedOnQtText, and FixedTwoDecimalsOfText and
 * FixedTwoDecimalsOfNumber against the number path. Each route is checked over fixed edge values
 * and over seeded random sweeps, so any disagreement fails with the value that caused it.
 */
#include "expr/function_library.h"
#include "expr/functions_format.h"
#include "platform/number_text.h"

#include <QLocale>
#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// Only the date and time formats are set. The separators keep their TFormatSettings defaults,
// which the US cases below show as '.' for decimals and ',' for thousands.
TFormatSettings UsSettings()
{
    TFormatSettings s;
    s.ShortDateFormat = QStringLiteral("M/d/yyyy");
    s.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    return s;
}

// The German cases read "05.03.2024" under "dd/mm/yyyy", so the '/' in the format stands for the
// date separator.
TFormatSettings GermanSettings()
{
    TFormatSettings s = UsSettings();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

TEST(FormatDates, DayCountsSinceTheLastDaysOf1899)
{
    // Day 0 is 30 December 1899, and 1 January 1900 is two days later. Hours add fractions, so
    // 18:00 adds 0.75. Before day 0 the fraction takes the sign of the whole part: 29 December
    // 06:00 is day -1 with 0.25, giving -1.25.
    EXPECT_EQ(KzFormat::EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_EQ(KzFormat::EncodeDateTime(1900, 1, 1), 2.0);
    EXPECT_EQ(KzFormat::EncodeDateTime(2024, 3, 15, 18), 45366.75);
    EXPECT_EQ(KzFormat::EncodeDateTime(1899, 12, 29, 6), -1.25);
}

struct MaskCase
{
    const char *mask;
    const char *text;
};

TEST(FormatDates, MaskCodes)
{
    FormatSettingsScope us(UsSettings());
    // The value is Tuesday 2024-03-05 at 14:07:09.045. In the masks, "mm" right after "hh" reads
    // minutes; "c" is short date plus long time, "ddddd" the short date and "tt" the long time.
    const double value = KzFormat::EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    const MaskCase cases[] = {
        {"yyyy-mm-dd", "2024-03-05"},
        {"d/m/yy", "5/3/24"},
        {"dddd, mmmm d", "Tuesday, March 5"},
        {"ddd mmm", "Tue Mar"},
        {"hh:mm:ss.zzz", "14:07:09.045"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AMPM", "2:07 PM"},
        {"h:nn a/p", "2:07 p"},
        {"HH:NN", "14:07"},
        {"'Day' dd \"of\" mm", "Day 05 of 03"},
        {"c", "3/5/2024 2:07:09 PM"},
        {"ddddd", "3/5/2024"},
        {"tt", "2:07:09 PM"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KzFormat::FormatDateTimeMask(QString::fromUtf8(c.mask), value),
                  QString::fromUtf8(c.text))
            << c.mask;
    // A midnight date-time prints without its time.
    EXPECT_EQ(KzFormat::DateTimeToText(KzFormat::EncodeDateTime(2024, 3, 5)), "3/5/2024");
}

TEST(FormatDates, ReadsTheLocaleFormsBack)
{
    FormatSettingsScope de(GermanSettings());
    struct Case
    {
        const char *text;
        std::optional<double> value;
    };
    // Both the locale and the US day order are read, as is the ISO form. A time alone falls on day
    // 0. An impossible day or hour, a bare number and empty text all give nullopt.
    const Case cases[] = {
        {"05.03.2024", KzFormat::EncodeDateTime(2024, 3, 5)},
        {"5/3/2024", KzFormat::EncodeDateTime(2024, 3, 5)},
        {"05.03.2024 14:07:09", KzFormat::EncodeDateTime(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 14:07:09", KzFormat::EncodeDateTime(2024, 3, 5, 14, 7, 9)},
        {"14:07", KzFormat::EncodeDateTime(1899, 12, 30, 14, 7)},
        {"2:07 PM", KzFormat::EncodeDateTime(1899, 12, 30, 14, 7)},
        {"31.02.2024", std::nullopt},
        {"05.03.2024 25:00", std::nullopt},
        {"abc", std::nullopt},
        {"42", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KzFormat::TextToDateTime(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(FormatNumbers, FloatMasks)
{
    FormatSettingsScope us(UsSettings());
    struct Case
    {
        const char *mask;
        double value;
        const char *text;
    };
    // ';' splits positive, negative and zero sections. The negative section prints without its
    // minus. The zero section is chosen when the value rounds to zero at the mask's decimals, as
    // 0.001 at two decimals. A lone rounded-to-zero negative (-0.01 under "0.0") loses its sign.
    // Digits beyond the mask's zeros are all kept, and 2.675 rounds up to 2.68.
    const Case cases[] = {
        {"000", 3, "003"},
        {"0.00", 2.5, "2.50"},
        {"0.00", 2.675, "2.68"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", -1234.5, "-1,235"},
        {"0.##", 3, "3"},
        {"0.##", 3.14159, "3.14"},
        {"#.##", 0.5, ".5"},
        {"0.00;(0.00)", -2.5, "(2.50)"},
        {"0.00;(0.00);'zero'", 0, "zero"},
        {"0.00;;'zero'", 0.001, "zero"},
        {"0.0", -0.01, "0.0"},
        {"'$'0.00 'net'", 12, "$12.00 net"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00123, "1.2E-3"},
        {"00-00", 1234, "12-34"},
        {"0", 123456, "123456"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KzFormat::FormatFloatMask(QString::fromUtf8(c.mask), c.value),
                  QString::fromUtf8(c.text))
            << c.mask << " " << c.value;

    FormatSettingsScope de(GermanSettings());
    EXPECT_EQ(KzFormat::FormatFloatMask("#,##0.00", 1234.5), "1.234,50");
    EXPECT_EQ(KzFormat::FixedTwoDecimals(2.5), "2,50");
}

// FixedTwoDecimals as it was first written, on Qt's text of the number.
QString FixedOnQtText(double value)
{
    // Rounds the magnitude through RoundQtDecimalText, joins the parts with the current
    // DecimalSeparator, and adds a minus only if a nonzero digit survives. So -0.004 gives "0.00",
    // and NaN or infinity, which have no digit, never take one.
    const KzFormat::DecimalDigits d = KzFormat::RoundQtDecimalText(std::fabs(value), 2);
    QString out = d.whole + FormatSettings().DecimalSeparator + d.fraction;
    if (value < 0 &&
        std::any_of(out.begin(), out.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        out.prepend(u'-');
    return out;
}

TEST(FormatNumbers, FixedTwoDecimalsAtTheEdges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {0.0, "0.00"},
        {-0.0, "0.00"},
        {-0.004, "0.00"},
        {-0.005, "-0.01"},
        {0.125, "0.13"}, // halves go up on the shortest digits
        {2.675, "2.68"}, // held as 2.67499999..., its shortest digits end in 5
        {1.005, "1.01"},
        {0.995, "1.00"},
        {999.995, "1000.00"},
        {-999.999, "-1000.00"},
        {12.5, "12.50"},
        {1e15 + 0.5, "1000000000000000.50"},
        {1e21, "1000000000000000000000.00"},
        {123456789012345678.0, "123456789012345680.00"},
        {5e-324, "0.00"},
        {1e-3, "0.00"},
        {nan, "nan.00"},
        {inf, "inf.00"},
        {-inf, "inf.00"}, // no digit to carry the minus
    };
    // Each value must match both the literal text and the reference route, which ties the two
    // together.
    for (const Case &c : cases) {
        EXPECT_EQ(KzFormat::FixedTwoDecimals(c.value), QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(KzFormat::FixedTwoDecimals(c.value), FixedOnQtText(c.value)) << c.value;
    }
    FormatSettingsScope de(GermanSettings());
    // Under German settings -1234.565 rounds its half up to -1234,57, and -0.001 loses its sign.
    EXPECT_EQ(KzFormat::FixedTwoDecimals(-1234.565), "-1234,57");
    EXPECT_EQ(KzFormat::FixedTwoDecimals(-0.001), "0,00");
}

// Random bit patterns cover every exponent, money-like values the halves
// that decide rounding.
TEST(FormatNumbers, RoundingMatchesTheQtTextForManyValues)
{
    // A fixed seed makes any failing value reproducible. Decimals run from 0 to 6.
    std::mt19937_64 random(20261214);
    std::uniform_int_distribution<int> decimalsOf(0, 6);
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        switch (i % 4) {
        case 0: {
            const quint64 bits = random();
            std::memcpy(&value, &bits, sizeof value);
            break;
        }
        case 1:
            // Signed cent amounts from -500000.00 to 499999.99.
            value = double(qint64(random() % 100000000) - 50000000) / 100.0;
            break;
        case 2:
            // Thousandths from 0 to 1999.999 plus 0.0005, a half at the fourth decimal that
            // decides rounding at three.
            value = double(qint64(random() % 2000000)) / 1000.0 + 0.0005;
            break;
        default:
            // A mantissa below 10^6 scaled by 2^-60 up to 2^59, spanning tiny to large magnitudes.
            value = std::ldexp(double(random() % 1000000), int(random() % 120) - 60);
            break;
        }
        const int decimals = decimalsOf(random);
        // Raw bit patterns can be NaN or infinite. These skip the digit comparison but still go
        // through FixedTwoDecimals below.
        if (std::isfinite(value)) {
            const auto expected = KzFormat::RoundQtDecimalText(std::fabs(value), decimals);
            const auto actual = KzFormat::RoundDecimalText(std::fabs(value), decimals);
            ASSERT_EQ(actual.whole, expected.whole) << value << " " << decimals;
            ASSERT_EQ(actual.fraction, expected.fraction) << value << " " << decimals;
        }
        ASSERT_EQ(KzFormat::FixedTwoDecimals(value), FixedOnQtText(value)) << value;
    }
}

// The digits of a plain decimal text give what reading the number and
// rounding it would; other forms are left to that path.
TEST(FormatNumbers, FixedTwoDecimalsOfTextMatchesTheNumber)
{
    // The reference route parses the text as a number and formats it. It dereferences
    // ParseNumber's result, so every text passed must parse.
    const auto viaNumber = [](const QString &text) {
        return KzFormat::FixedTwoDecimals(*expr::ParseNumber(text));
    };
    // Taken: an optional minus, a whole part without a leading zero (or a single 0), a point and
    // one or two decimals, up to fifteen digits in all. "99999999999999.99" has sixteen digits and
    // is left.
    const char *const taken[] = {"0.37",
                                 "-0.37",
                                 "12.5",
                                 "0.05",
                                 "-0.5",
                                 "100.1",
                                 "9999999999999.99",
                                 "0.10",
                                 "-99999999999999.9"};
    for (const char *text : taken) {
        const auto fixed = KzFormat::FixedTwoDecimalsOfText(QString::fromLatin1(text));
        ASSERT_TRUE(fixed.has_value()) << text;
        EXPECT_EQ(*fixed, viaNumber(QString::fromLatin1(text))) << text;
    }
    const char *const left[] = {"",
                                "-",
                                "5",
                                "5.",
                                ".5",
                                "-.5",
                                "0.0",
                                "-0.00",
                                "01.5",
                                "1.234",
                                "1e5",
                                "1.5e2",
                                " 1.5",
                                "1.5 ",
                                "+1.5",
                                "1,5",
                                "--1.5",
                                "1.-5",
                                "99999999999999.99"};
    for (const char *text : left)
        EXPECT_EQ(KzFormat::FixedTwoDecimalsOfText(QString::fromLatin1(text)), std::nullopt)
            << text;

    // Random tenths and hundredths up to 10^8 in magnitude, written with DoubleText. Only the
    // texts the function takes are compared.
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 100000; ++i) {
        const double value =
            double(qint64(random() % 2000000000) - 1000000000) / (i % 2 ? 100.0 : 10.0);
        const QString text = DoubleText(value);
        if (const auto fixed = KzFormat::FixedTwoDecimalsOfText(text)) {
            ASSERT_EQ(*fixed, viaNumber(text)) << text.toStdString();
        }
    }
    FormatSettingsScope de(GermanSettings());
    // The input keeps '.' while the output uses the locale's ','.
    EXPECT_EQ(KzFormat::FixedTwoDecimalsOfText(u"-1234.5"), "-1234,50");
}

// Written straight from the number, the two decimals are those of its text.
// Amounts of one or two decimals below 10^13 all take this way; others may
// be left to the text (0.1 + 0.2 reads "0.3" only at fifteen digits).
TEST(FormatNumbers, FixedTwoDecimalsOfNumberMatchesItsText)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.1 + 0.2,
                                  1.234,
                                  0.001,
                                  0.005,
                                  0.995,
                                  5.0,
                                  1e13 + 0.5,
                                  12345678901234.5,
                                  99999999999999.9,
                                  1e14 + 0.5,
                                  999999999999999.5,
                                  1e20,
                                  1e-5};
    std::vector<double> amounts = {0.01, 0.1, 0.5, 0.05, 12.5, 12.34, 4.35, 9999999999999.99};
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 100000; ++i) {
        // Whole numbers up to 10^15, shifted right by 0 to 49 bits to reach every magnitude. An
        // amount is kept only when its last digit is nonzero, so it truly has one or two decimals,
        // and when it lies below 1e13. The values list divides by 1000 or 3 for longer fractions.
        const qint64 whole = qint64(random() % 2000000000000000) - 1000000000000000;
        const qint64 shifted = whole >> (i % 50);
        const double amount = double(shifted) / (i % 2 ? 10.0 : 100.0);
        if (shifted % 10 != 0 && std::fabs(amount) < 1e13)
            amounts.push_back(amount);
        values.push_back(double(shifted) / (i % 2 ? 1000.0 : 3.0));
    }
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::bit_cast<double>(random()));
    for (const double value :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::denorm_min()})
        values.push_back(value);
    // Every amount, and its negation, must be written directly and equal the text route.
    for (const double amount : amounts)
        for (const double value : {amount, -amount}) {
            const std::optional<QString> direct = KzFormat::FixedTwoDecimalsOfNumber(value);
            ASSERT_TRUE(direct.has_value()) << DoubleText(value).toStdString();
            ASSERT_EQ(direct, KzFormat::FixedTwoDecimalsOfText(DoubleText(value)));
        }
    for (const double magnitude : values)
        for (const double value : {magnitude, -magnitude}) {
            // Other values may be refused, but any direct result must agree with the text route.
            if (const std::optional<QString> direct = KzFormat::FixedTwoDecimalsOfNumber(value)) {
                ASSERT_EQ(direct, KzFormat::FixedTwoDecimalsOfText(DoubleText(value)))
                    << DoubleText(value).toStdString();
            }
        }
    FormatSettingsScope de(GermanSettings());
    EXPECT_EQ(KzFormat::FixedTwoDecimalsOfNumber(-1234.5), "-1234,50");
}

TEST(FormatNumbers, ReadsTheLocaleSeparator)
{
    FormatSettingsScope de(GermanSettings());
    // The comma is read as the decimal point and surrounding spaces are ignored, while '.' is
    // refused under German settings.
    EXPECT_EQ(KzFormat::LocaleTextToFloat("1,5"), 1.5);
    EXPECT_EQ(KzFormat::LocaleTextToFloat(" -2 "), -2.0);
    EXPECT_EQ(KzFormat::LocaleTextToFloat("1.5"), std::nullopt);
    EXPECT_EQ(KzFormat::LocaleTextToFloat("abc"), std::nullopt);
}

} // namespace
