#include "expr/functions_format.h"

#include <gtest/gtest.h>

namespace {

TFormatSettings UsSettings()
{
    TFormatSettings s;
    s.ShortDateFormat = QStringLiteral("M/d/yyyy");
    s.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    return s;
}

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

TEST(FormatNumbers, ReadsTheLocaleSeparator)
{
    FormatSettingsScope de(GermanSettings());
    EXPECT_EQ(KzFormat::LocaleTextToFloat("1,5"), 1.5);
    EXPECT_EQ(KzFormat::LocaleTextToFloat(" -2 "), -2.0);
    EXPECT_EQ(KzFormat::LocaleTextToFloat("1.5"), std::nullopt);
    EXPECT_EQ(KzFormat::LocaleTextToFloat("abc"), std::nullopt);
}

} // namespace
