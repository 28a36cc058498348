/*
 * Checks the template version helpers. They turn the number stored in binary templates into dotted
 * text and back, and they find a version either under ReportVersion in an old text header or on an
 * EngineVersion line. Each test runs a table of cases and tags every failure with its input.
 */
#include "platform/errors.h"
#include "printers.h"
#include "templates/templateversion.h"

#include <gtest/gtest.h>

namespace {

TEST(TemplateVersion, BinaryNumbersGiveVersionTexts)
{
    const struct
    {
        int32_t number;
        const char *text;
        bool componentStream;
    } cases[] = {
        {3006, "3.0.0.6", true}, {1500, "1.5.0.0", true},   {2100, "2.1.0.0", true},
        {14, "1.1.4", false},    {15, "1.1.5", false},      {150, "1.1.50", false},
        {0, "1.0.", false},      {99999, "9.9.9.99", true}, {12345, "1.2.3.45", false},
    };
    for (const auto &c : cases) {
        const QString text = TemplateVersion::FromNumber(c.number);
        EXPECT_EQ(text, QLatin1String(c.text)) << c.number;
        EXPECT_EQ(TemplateVersion::UsesComponentStream(TemplateVersion::Parse(text)),
                  c.componentStream)
            << c.number;
    }
    // Numbers of six or more digits are refused with EngineError, including a negative one and the
    // largest int32_t.
    for (int32_t rejected : {100000, 12345678, -1234567, 2147483647})
        EXPECT_THROW(TemplateVersion::FromNumber(rejected), EngineError) << rejected;
}

TEST(TemplateVersion, WritersNumberTheirVersion)
{
    EXPECT_EQ(TemplateVersion::ToNumber({3, 0, 0, 6}), 3006);
    EXPECT_EQ(TemplateVersion::ToNumber({1, 5, 0, 0}), 1500);
    EXPECT_EQ(TemplateVersion::FromNumber(TemplateVersion::ToNumber({2, 4, 1, 3})),
              QStringLiteral("2.4.1.3"));
}

// Section and key match in any case, with spaces allowed around "="; a bare number such as 14
// becomes "1.1.4". A key outside [Report Template], an empty value or a missing header gives an
// empty string.
TEST(TemplateVersion, HeaderKeyOfOldTextTemplates)
{
    const struct
    {
        const char *text;
        const char *version;
    } cases[] = {
        {"[Report Template]\r\nReportVersion=14\r\n\r\nobject TROZedazi", "1.1.4"},
        {"[report template]\nreportversion = 2.1\n", "2.1"},
        {"[Report Template]\nOther=1\nReportVersion=1.5.0.0\n", "1.5.0.0"},
        {"[Other]\nReportVersion=14\n", ""},
        {"object TROZedazi\n  EngineVersion = '3.0.0.6'\nend\n", ""},
        {"[Report Template]\nReportVersion=\n", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TemplateVersion::FromHeader(QString::fromLatin1(c.text)),
                  QLatin1String(c.version))
            << c.text;
}

// Quotes are optional and spaces are trimmed; a line counts only once it ends with a line break, a
// line without "=" gives nothing, and the first match wins.
TEST(TemplateVersion, EngineVersionInTheText)
{
    const struct
    {
        const char *text;
        const char *version;
    } cases[] = {
        {"object TROZedazi\r\n  EngineVersion = '3.0.0.6'\r\n", "3.0.0.6"},
        {"  engineversion='2.0'\n", "2.0"},
        {"  EngineVersion =   1.5  \n", "1.5"},
        {"  EngineVersion = '3.0.0.6'", ""},
        {"  EngineVersion '3.0'\n", ""},
        {"  Description = 'x'\n", ""},
        {"  EngineVersion = '1.4'\n  EngineVersion = '3.0'\n", "1.4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TemplateVersion::FromText(QString::fromLatin1(c.text)), QLatin1String(c.version))
            << c.text;
}

} // namespace
