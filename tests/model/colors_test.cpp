// Colour strings, the legacy colour index table and the colour setters.
#include "model/colors.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <gtest/gtest.h>

// Judging by the table, NormalizeColor drops spaces and anything before a '#', adds a missing '#',
// and keeps the letter case of the digits. It keeps the first six hex digits, so "#00FF00FF" gives
// "#00FF00". Input with no digits at all becomes an empty string. Fewer than six digits, or any
// non-hex character, gives "#000000".
TEST(Colors, NormalisesColourStrings)
{
    struct Case
    {
        const char *input;
        const char *expected;
    };
    const Case cases[] = {
        {"", ""},
        {"#", ""},
        {" # ", ""},
        {"#ff0000", "#ff0000"},
        {"FF0000", "#FF0000"},
        {"abc#00FF00", "#00FF00"},
        {"# 00 ff 00", "#00ff00"},
        {"#00FF00FF", "#00FF00"},
        {"#12345", "#000000"},
        {"#GG0000", "#000000"},
        {"red", "#000000"},
        {"ff", "#000000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeColor(QString::fromLatin1(c.input)), QString::fromLatin1(c.expected))
            << '"' << c.input << '"';
}

TEST(Colors, LegacyIndexTable)
{
    struct Case
    {
        int index;
        const char *expected;
    };
    // Indexes 0 to 23 each have a fixed string. Both 24, one past the end, and -1 fall back to
    // black rather than failing.
    const Case cases[] = {{0, "#000000"},  {1, "#800000"},  {8, "#C0C0C0"},
                          {9, "#FF0000"},  {15, "#FFFFFF"}, {16, "#FFFFDD"},
                          {23, "#C0DCFF"}, {24, "#000000"}, {-1, "#000000"}};
    for (const Case &c : cases)
        EXPECT_EQ(LegacyColor(c.index), QString::fromLatin1(c.expected)) << c.index;
}

TEST(Colors, PageRecordValuesCarryRedInTheLowByte)
{
    // Red goes in the low byte: "#102030" has red 0x10, green 0x20 and blue 0x30, and packs to
    // 0x302010. ColorFromRgbValue reverses this exactly.
    EXPECT_EQ(ColorToRgbValue(QStringLiteral("#102030")), 0x302010u);
    EXPECT_EQ(ColorFromRgbValue(0x302010u), QStringLiteral("#102030"));
    // An empty string gives an invalid QColor, not black, which is unlike the string helpers
    // above.
    EXPECT_FALSE(ColorFromString(QString()).isValid());
    EXPECT_EQ(ColorFromString(QStringLiteral("#FF8000")), QColor(255, 128, 0));
}

// The index setters look the index up in the LegacyColor table and write the matching colour
// string. Brush setters subtract one first, so 0 means no fill: 10 gives table entry 9, "#FF0000",
// and 16 gives entry 15, "#FFFFFF". Pen and font setters use the index as it is: 12 is entry 12.
TEST(Colors, LegacyIndexesSetTheColourStrings)
{
    TROZedazi report;
    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    struct Case
    {
        const char *what;
        std::function<void()> set;
        std::function<QString()> read;
        const char *expected;
    };
    // All cases share one label and run in table order. Each reads back only the string its own
    // setter wrote, so the order does not change the result.
    const Case cases[] = {
        {"BrushColor 0 is no fill", [&] { label->SetBrushColor(0); },
         [&] { return label->BackgroundColor(); }, ""},
        {"BrushColor counts from 1", [&] { label->SetBrushColor(10); },
         [&] { return label->BackgroundColor(); }, "#FF0000"},
        {"HighlightBrushColor counts from 1", [&] { label->SetHighlightBrushColor(16); },
         [&] { return label->HighlightBackgroundColor(); }, "#FFFFFF"},
        {"HighlightBrushColor 0 is no fill", [&] { label->SetHighlightBrushColor(0); },
         [&] { return label->HighlightBackgroundColor(); }, ""},
        {"PenColor counts from 0", [&] { label->SetPenColor(12); },
         [&] { return label->LineColor(); }, "#0000FF"},
        {"FontColor counts from 0", [&] { label->SetFontColor(9); },
         [&] { return label->ForegroundColor(); }, "#FF0000"},
        {"HighlightFontColor counts from 0", [&] { label->SetHighlightFontColor(12); },
         [&] { return label->HighlightForegroundColor(); }, "#0000FF"},
        {"unknown index is black", [&] { label->SetFontColor(99); },
         [&] { return label->ForegroundColor(); }, "#000000"},
    };
    for (const Case &c : cases) {
        c.set();
        EXPECT_EQ(c.read(), QString::fromLatin1(c.expected)) << c.what;
    }
    // The index itself is kept even though it lies outside the table. FontColor still reads 99
    // after the last case turned the colour string to black.
    EXPECT_EQ(label->FontColor(), 99);
}

TEST(Colors, EmptyLineAndShapeColoursBecomeBlack)
{
    TROZedazi report;
    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    // For a label, a line colour with no digits is normalised and then replaced by black. A
    // background colour may stay empty, which means no fill.
    label->SetLineColor(QStringLiteral(" # "));
    EXPECT_EQ(label->LineColor(), QStringLiteral("#000000"));
    label->SetBackgroundColor(QString());
    EXPECT_EQ(label->BackgroundColor(), QString());

    TKZShape *shape = CreatePrintable<TKZShape>(report.DataBand());
    // A new shape starts with brush index 15 and background "#FFFFFF".
    EXPECT_EQ(shape->BrushColor(), 15);
    EXPECT_EQ(shape->BackgroundColor(), QStringLiteral("#FFFFFF"));
    shape->SetBackgroundColor(QString());
    // Unlike a label, a shape turns an empty background into black.
    EXPECT_EQ(shape->BackgroundColor(), QStringLiteral("#000000"));
    // A shape's brush index is used as it is, with no minus one: 15 gives entry 15 and 0 gives
    // entry 0, black.
    shape->SetBrushColor(15);
    EXPECT_EQ(shape->BackgroundColor(), QStringLiteral("#FFFFFF")) << "shapes count from 0";
    shape->SetBrushColor(0);
    EXPECT_EQ(shape->BackgroundColor(), QStringLiteral("#000000"));
}

TEST(Colors, InvalidColourSetsBlackAndMarksModified)
{
    TROZedazi report;
    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    report.SetModified(false);
    // Writing the colour the label already has does not mark the report, because the modified flag
    // is cleared first.
    label->SetForegroundColor(QStringLiteral("#000000"));
    EXPECT_FALSE(report.Modified()) << "unchanged";
    // An unreadable colour string is stored as black. The report is marked because the stored
    // value changed.
    label->SetHighlightForegroundColor(QStringLiteral("nonsense"));
    EXPECT_EQ(label->HighlightForegroundColor(), QStringLiteral("#000000"));
    EXPECT_TRUE(report.Modified());
}
