// Millimetre/pixel mirrors, page and band geometry, alignment to the band,
// the two on-paper rules, foreground rectangles and label measurement.
#include "model/printables.h"
#include "model/trozedazi.h"

#include <gtest/gtest.h>

namespace {
// A report whose factors are 1 pixel per millimetre (or `factor`), so that
// geometry cases can be written in whole pixels.
std::unique_ptr<TROZedazi> ReportAt(double factor, int width = 200, int height = 300,
                                    float margin = 10)
{
    // Every margin gets the same value, and Sizing sets the page size in pixels. With factor 1 and
    // the defaults, the page is 200 x 300 and the paper runs from 10 to 190 across.
    auto report = std::make_unique<TROZedazi>();
    report->SetScreenPixInMM(factor, factor);
    report->SetLeftMarginMM(margin);
    report->SetRightMarginMM(margin);
    report->SetTopMarginMM(margin);
    report->SetBottomMarginMM(margin);
    report->Sizing(width, height);
    return report;
}

void Place(TKZPrintable &object, int left, int top, int width, int height)
{
    // Each pixel setter also rewrites the millimetre value through the report's factor.
    // Coordinates are relative to the owner: a band, or the report itself for page-level objects.
    object.SetLeftPix(left);
    object.SetTopPix(top);
    object.SetWidthPix(width);
    object.SetHeightPix(height);
}
} // namespace

TEST(Geometry, MillimetresMirrorPixelsWithTiesToEven)
{
    struct Case
    {
        const char *what;
        void (TKZPrintable::*set)(float);
        float (TKZPrintable::*mm)() const;
        int32_t (TKZPrintable::*pix)() const;
        float value;
        float expectedMM;
        int expectedPix;
    };
    using P = TKZPrintable;
    const Case cases[] = {
        {"left 1.25 -> 2.5 -> 2", &P::SetLeftMM, &P::LeftMM, &P::LeftPix, 1.25f, 1.25f, 2},
        {"left 1.75 -> 3.5 -> 4", &P::SetLeftMM, &P::LeftMM, &P::LeftPix, 1.75f, 1.75f, 4},
        {"left may be negative", &P::SetLeftMM, &P::LeftMM, &P::LeftPix, -1.25f, -1.25f, -2},
        {"top 0.25 -> 0.5 -> 0", &P::SetTopMM, &P::TopMM, &P::TopPix, 0.25f, 0.25f, 0},
        {"width below zero is zero", &P::SetWidthMM, &P::WidthMM, &P::WidthPix, -5, 0, 0},
        {"height below zero is zero", &P::SetHeightMM, &P::HeightMM, &P::HeightPix, -0.1f, 0, 0},
        {"height 2.75 -> 5.5 -> 6", &P::SetHeightMM, &P::HeightMM, &P::HeightPix, 2.75f, 2.75f, 6},
    };
    auto report = ReportAt(2.0);
    for (const Case &c : cases) {
        // Each case gets a new shape, so a value from an earlier case cannot hide a failed set.
        TKZShape *shape = CreatePrintable<TKZShape>(report->DataBand());
        (shape->*c.set)(c.value);
        EXPECT_FLOAT_EQ((shape->*c.mm)(), c.expectedMM) << c.what;
        EXPECT_EQ((shape->*c.pix)(), c.expectedPix) << c.what;
    }
}

TEST(Geometry, PixelSetterRewritesMillimetresButMarksOnlyAPixelChange)
{
    TROZedazi report;
    // This is 96 pixels per inch. 10 mm is 37.795 pixels, which rounds to 38.
    report.SetScreenPixInMM(96 / 25.4, 96 / 25.4);
    TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
    label->SetLeftMM(10.0f);
    EXPECT_EQ(label->LeftPix(), 38);
    report.SetModified(false);

    // Writing the same 38 pixels still recomputes LeftMM, to about 10.054. Because the pixel value
    // did not change, the report stays unmodified.
    label->SetLeftPix(38);
    EXPECT_NEAR(label->LeftMM(), 38 * 25.4 / 96, 1e-4);
    EXPECT_FALSE(report.Modified());

    // A negative pixel width is clamped to 0, and the millimetre width follows it to 0.
    label->SetWidthPix(-7);
    EXPECT_EQ(label->WidthPix(), 0);
    EXPECT_EQ(label->WidthMM(), 0.0f);

    // Only an actual pixel change marks the report.
    label->SetLeftPix(40);
    EXPECT_TRUE(report.Modified());
}

TEST(Geometry, SameMillimetresAndPixelsChangeNothing)
{
    auto report = ReportAt(2.0);
    TKZLabel *label = CreatePrintable<TKZLabel>(report->DataBand());
    label->SetTopMM(3.0f);
    report->SetModified(false);
    // Repeating the same millimetre value changes neither unit, so Modified stays false.
    label->SetTopMM(3.0f);
    EXPECT_FALSE(report->Modified());
}

TEST(Geometry, MarginsAndColumnSpaceMirrorPixels)
{
    auto report = ReportAt(2.0);
    // Margins use the same half-to-even rounding: 1.25 mm gives 2 pixels and 1.75 mm gives 4.
    report->SetLeftMarginMM(1.25f);
    report->SetTopMarginMM(1.75f);
    // A negative column space is clamped to 0 in both units.
    report->SetColumnSpaceMM(-3);
    EXPECT_EQ(report->LeftMarginPix(), 2);
    EXPECT_EQ(report->TopMarginPix(), 4);
    EXPECT_EQ(report->ColumnSpaceMM(), 0.0f);
    EXPECT_EQ(report->ColumnSpace(), 0);
    // A column count below 1 is raised to 1.
    report->SetColumns(0);
    EXPECT_EQ(report->Columns(), 1);
}

TEST(Geometry, BandWidthSplitsColumnsExceptPageBands)
{
    // The page is 794 wide with 53 on each side, which leaves 688 pixels inside the margins.
    auto report = ReportAt(1.0, 794, 1123, 53);
    report->SetColumns(3);
    report->SetColumnSpaceMM(19);
    for (int band = 0; band < BandCount; ++band) {
        const bool pageWide = band == biPageHeader || band == biReportTitle || band == biPageFooter;
        // Column bands share the width: 688 minus two 19-pixel gaps is 650, and 650 / 3 = 216.67,
        // stored as 216, so the fraction is dropped. Page header, report title and page footer
        // keep the full 688.
        EXPECT_EQ(report->BandWidth(band), pageWide ? 688 : 216) << "band " << band;
    }
}

TEST(Geometry, BandRectStacksVisibleBandsBelowTheTopMargin)
{
    // Band i gets height 10 + i, so each band's height shows which bands were stacked above it.
    auto report = ReportAt(1.0);
    for (int i = 0; i < BandCount; ++i)
        report->Bands(i)->SetHeightPix(10 + i);
    // Visible by default: 1, 2, 4 and 8.
    EXPECT_EQ(report->BandRect(biReportTitle), TRect(10, 10, 190, 21));
    // The data band (index 4, height 14) sits below the visible bands 1 and 2 (heights 11 and 12).
    // Its top is 10 + 11 + 12 = 33. Hidden band 3 adds nothing.
    EXPECT_EQ(report->BandRect(biData), TRect(10, 10 + 11 + 12, 190, 10 + 11 + 12 + 14));
    report->Bands(biGroupHeader)->SetVisible(true);
    // Showing band 3 (height 13) pushes the data band down by 13.
    EXPECT_EQ(report->BandRect(biData).Top, 10 + 11 + 12 + 13);
}

// Band labels align within the band width of 180: right alignment gives 180 - 50 = 130, and
// centring gives 130 / 2 = 65. Page-level labels use the whole page width of 200: 150 and 75. Half
// pixels round up: 129 / 2 gives 65 and 151 / 2 gives 76.
TEST(Geometry, AlignToParentPlacesLabelsByAlign)
{
    struct Case
    {
        bool pageLevel;
        int align;
        int width;
        int expectedLeft;
    };
    // Page 200 wide, margins 10 + 10.
    const Case cases[] = {
        {false, 0, 50, 0}, {false, 1, 50, 130}, {false, 2, 50, 65}, {false, 2, 51, 65},
        {true, 0, 50, 0},  {true, 1, 50, 150},  {true, 2, 50, 75},  {true, 2, 49, 76},
    };
    for (const Case &c : cases) {
        auto report = ReportAt(1.0);
        TKZComponent *owner =
            c.pageLevel ? static_cast<TKZComponent *>(report.get()) : report->DataBand();
        TKZLabel *label = CreatePrintable<TKZLabel>(owner);
        Place(*label, 33, 0, c.width, 10);
        label->SetAlign(c.align);
        // The flag is cleared just before alignment, so any Modified it reports comes from
        // SetAlignToParent moving the label.
        report->SetModified(false);
        label->SetAlignToParent(true);
        EXPECT_EQ(label->LeftPix(), c.expectedLeft)
            << "page-level " << c.pageLevel << " align " << c.align << " width " << c.width;
        // With 1 pixel per millimetre, LeftMM must equal the pixel result.
        EXPECT_FLOAT_EQ(label->LeftMM(), static_cast<float>(c.expectedLeft));
        EXPECT_TRUE(report->Modified());
    }
}

TEST(Geometry, AlignmentFollowsWidthAlignAndPageSize)
{
    auto report = ReportAt(1.0);
    TKZLabel *label = CreatePrintable<TKZLabel>(report->DataBand());
    Place(*label, 0, 0, 50, 10);
    label->SetAlign(1);
    label->SetAlignToParent(true);
    EXPECT_EQ(label->LeftPix(), 130);
    // While aligned, a width change moves the label: 180 - 80 = 100.
    label->SetWidthPix(80);
    EXPECT_EQ(label->LeftPix(), 100);
    // An explicit left position is overridden while the label is aligned to its parent.
    label->SetLeftPix(5);
    EXPECT_EQ(label->LeftPix(), 100);
    label->SetAlign(0);
    EXPECT_EQ(label->LeftPix(), 0);

    label->SetAlign(1);
    report->SetModified(false);
    // Resizing the page realigns the label without marking the report. The band becomes 300 - 20 =
    // 280 wide, so the left is 280 - 80 = 200.
    report->Sizing(300, 400);
    EXPECT_EQ(label->LeftPix(), 200);
    EXPECT_FALSE(report->Modified()) << "Sizing keeps Modified";

    TKZShape *shape = CreatePrintable<TKZShape>(report->DataBand());
    Place(*shape, 40, 0, 10, 10);
    // A shape with AlignToParent and no align set ends at left 0.
    shape->SetAlignToParent(true);
    EXPECT_EQ(shape->LeftPix(), 0);
}

// In each case the rect's fields are left, top, right and bottom. Place turns them into a position
// and a size.
TEST(Geometry, PrintableOnPaperRule)
{
    struct Case
    {
        const char *what;
        bool pageLevel;
        bool clearMargins;
        TRect rect; // left, top, right, bottom in band or page pixels
        bool visible;
        const char *onPrint;
        bool expected;
    };
    // Page 200 x 300, margins 10: paper (10, 10, 190, 290) with ClearMargins.
    const Case cases[] = {
        {"band object shifted into the paper", false, true, {0, 0, 10, 10}, true, "", true},
        {"touches the right edge from inside", false, true, {175, 0, 185, 10}, true, "", true},
        {"starts at the right edge", false, true, {180, 0, 190, 10}, true, "", false},
        {"page-level object in the margin", true, true, {0, 0, 10, 10}, true, "", false},
        {"margin counts without ClearMargins", true, false, {0, 0, 10, 10}, true, "", true},
        {"hidden", false, true, {0, 0, 10, 10}, false, "", false},
        {"script moves it", false, true, {900, 900, 910, 910}, true, "LEFT := 1;", true},
        {"script resizes it", false, true, {900, 900, 910, 910}, true, "WIDTH := 1;", true},
        {"script words are case-sensitive",
         false,
         true,
         {900, 900, 910, 910},
         true,
         "left := 1;",
         false},
        {"hidden despite a script", false, true, {900, 900, 910, 910}, false, "LEFT := 1;", false},
    };
    for (const Case &c : cases) {
        auto report = ReportAt(1.0);
        report->SetClearMargins(c.clearMargins);
        TKZComponent *owner =
            c.pageLevel ? static_cast<TKZComponent *>(report.get()) : report->DataBand();
        TKZShape *shape = CreatePrintable<TKZShape>(owner);
        Place(*shape, c.rect.Left, c.rect.Top, c.rect.Width(), c.rect.Height());
        shape->SetVisible(c.visible);
        shape->SetOnPrint(QString::fromLatin1(c.onPrint));
        EXPECT_EQ(shape->IsOnPaper(), c.expected) << c.what;
    }
}

TEST(Geometry, LabelOnPaperRule)
{
    struct Case
    {
        const char *what;
        bool pageLevel;
        TRect rect;
        bool autoSize;
        bool autoStretch;
        bool wordWrap;
        int align;
        const char *onPrint;
        bool expected;
    };
    // Band reference rectangle for page 200 x 300, margins 10, ClearMargins:
    // (0, 20 - 300, 200 - 10 - 10, 300 - 20) = (0, -280, 180, 280).
    const Case cases[] = {
        {"top-left corner inside", false, {0, 0, 10, 10}, false, false, false, 0, "", true},
        {"only a right corner inside", false, {-5, 0, 5, 10}, false, false, false, 0, "", true},
        {"right edge is exclusive", false, {180, 0, 190, 10}, false, false, false, 0, "", false},
        {"zero width", false, {0, 0, 0, 10}, false, false, false, 0, "", false},
        {"script", false, {500, 0, 510, 10}, false, false, false, 0, "WIDTH := 3;", true},
        {"wrapping stretch overlaps", false, {-10, -300, 290, 300}, false, true, true, 0, "", true},
        {"stretch without wrap", false, {-10, -300, 290, 300}, false, true, false, 0, "", false},
        {"auto-size left of the right edge",
         false,
         {-300, -300, 50, 300},
         true,
         false,
         false,
         0,
         "",
         true},
        {"auto-size starting right of the paper",
         false,
         {200, -300, 210, 300},
         true,
         false,
         false,
         0,
         "",
         false},
        {"right-aligned auto-size grows back into it",
         false,
         {200, -300, 210, 300},
         true,
         false,
         false,
         1,
         "",
         true},
        {"right-aligned auto-size from the left",
         false,
         {-300, -300, 50, 300},
         true,
         false,
         false,
         1,
         "",
         true},
        {"centred auto-size below the paper",
         false,
         {-300, 280, 50, 290},
         true,
         false,
         false,
         2,
         "",
         false},
        {"page-level label in the margin", true, {0, 0, 5, 5}, false, false, false, 0, "", false},
        {"page-level label reaching the paper",
         true,
         {5, 5, 15, 15},
         false,
         false,
         false,
         0,
         "",
         true},
    };
    for (const Case &c : cases) {
        auto report = ReportAt(1.0);
        TKZComponent *owner =
            c.pageLevel ? static_cast<TKZComponent *>(report.get()) : report->DataBand();
        TKZLabel *label = CreatePrintable<TKZLabel>(owner);
        Place(*label, c.rect.Left, c.rect.Top, c.rect.Width(), c.rect.Height());
        label->SetAutoSize(c.autoSize);
        label->SetAutoStretch(c.autoStretch);
        label->SetWordWrap(c.wordWrap);
        label->SetAlign(c.align);
        label->SetOnPrint(QString::fromLatin1(c.onPrint));
        EXPECT_EQ(label->IsOnPaper(), c.expected) << c.what;
    }
}

TEST(Geometry, ForegroundRectLeavesRoomForFrameLines)
{
    struct Case
    {
        uint16_t frame;
        TRect expected;
    };
    // With pen width 3, each frame bit makes room on one side: 1 the left, 2 the right, 4 the top,
    // 8 the bottom. 15 does all four.
    const Case cases[] = {
        {0, {0, 0, 50, 20}}, {1, {3, 0, 50, 20}}, {2, {0, 0, 47, 20}},
        {4, {0, 3, 50, 20}}, {8, {0, 0, 50, 17}}, {15, {3, 3, 47, 17}},
    };
    auto report = ReportAt(1.0);
    for (const Case &c : cases) {
        TKZShape *shape = CreatePrintable<TKZShape>(report->DataBand());
        Place(*shape, 0, 0, 50, 20);
        shape->SetPenWidth(3);
        shape->SetFrame(c.frame);
        EXPECT_EQ(shape->GetForegroundRect(), c.expected) << "frame " << c.frame;
    }
    TKZCheckbox *box = CreatePrintable<TKZCheckbox>(report->DataBand());
    Place(*box, 0, 0, 50, 20);
    // A checkbox does not use its full 50 x 20 box: its foreground is a 17 x 17 square at the
    // top-left.
    EXPECT_EQ(box->GetForegroundRect(), TRect(0, 0, 17, 17));
}

TEST(Geometry, AdjustBoundsStretchesDownAndKeepsTheRightEdge)
{
    auto report = ReportAt(96 / 25.4, 794, 1123, 14);
    TKZLabel *label = CreatePrintable<TKZLabel>(report->DataBand());
    Place(*label, 20, 5, 60, 4);

    // With neither auto-size nor auto-stretch, AdjustBounds returns the current client rectangle
    // untouched.
    EXPECT_EQ(label->AdjustBounds(nullptr, QStringLiteral("x"), false), label->ClientRect())
        << "neither auto-size nor auto-stretch";

    label->SetAutoStretch(true);
    label->SetWordWrap(true);
    const QString longText = QStringLiteral("many words that cannot fit on one line of sixty "
                                            "pixels and so wrap onto several lines");
    // Stretching with word wrap keeps left, top and width and grows only the height. Because the
    // last argument is true, the new height is written back to the label.
    const TRect stretched = label->AdjustBounds(nullptr, longText, true);
    EXPECT_EQ(stretched.Left, 20);
    EXPECT_EQ(stretched.Top, 5);
    EXPECT_EQ(stretched.Width(), 60);
    EXPECT_GT(stretched.Height(), 40) << "several lines";
    EXPECT_EQ(label->HeightPix(), stretched.Height()) << "NeedApply takes the height";

    label->SetAutoStretch(false);
    label->SetWordWrap(false);
    label->SetAutoSize(true);
    label->SetAlign(1);
    // Right-aligned auto-size: the label spans 100 to 400.
    Place(*label, 100, 5, 300, 20);
    const TRect sized = label->AdjustBounds(nullptr, QStringLiteral("short"), false);
    EXPECT_LT(sized.Width(), 300);
    // The width shrinks to fit the text, but the right edge stays at 100 + 300 = 400.
    EXPECT_EQ(sized.Right, 400) << "right-aligned text keeps its right edge";
    // With false as the last argument, the label's own width is left unchanged.
    EXPECT_EQ(label->WidthPix(), 300) << "no NeedApply, no change";
}
