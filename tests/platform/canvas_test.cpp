/*
 * Tests Canvas drawing on a QImage pixel by pixel: the edges of shapes, which end pixels lines
 * leave out, pen styles and pen modes, clipping with saved states, coordinate mapping, regions,
 * font resolution and text layout. Each test paints a white image through a Canvas and measures
 * the result with InkBox or CountInk, which count any non-white pixel as ink. Most tests end the
 * Canvas in an inner scope before reading the image. Fixture tests keep one canvas for the whole
 * test, so they call EndPaint before they read pixels.
 */
#include "platform/canvas.h"

#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>
#include <optional>

namespace {
// These are opaque ARGB values. For a Format_RGB32 image, pixel() returns alpha 0xFF, so equality
// with these constants holds.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Red = 0xFFFF0000;

// Format_RGB32 makes pixel() read back the opaque values that White, Black and Red compare
// against.
QImage WhiteImage(int w = 40, int h = 40)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The pixels that are not white, as an exclusive-edged box.
std::optional<TRect> InkBox(const QImage &image)
{
    // The bounds start inverted, so the first ink pixel sets all four. Right stays at -1 only when
    // no pixel is ink, which then gives nullopt.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != White) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return std::nullopt;
    // The +1 makes the far edges exclusive. A single ink pixel at (3,4) gives TRect(3,4,4,5).
    return TRect(left, top, right + 1, bottom + 1);
}

// Counts the non-white pixels in row y only.
int CountInk(const QImage &image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) != White;
    return n;
}

// Sets width, style and colour on the canvas's current pen, so each test states all three in one
// call.
void UsePen(Canvas &c, int width, int style = psSolid, ColorRef color = Colors::Black)
{
    c.Pen().Width = width;
    c.Pen().Style = style;
    c.Pen().Color = color;
}
} // namespace

// Rectangle(2,3,10,8) inks columns 2 to 9 and rows 3 to 7. The one-pixel black frame sits on the
// outer ring and the red brush fills the inside.
TEST(CanvasShapes, RectangleCoversLeftTopToRightBottomExclusive)
{
    QImage image = WhiteImage();
    {
        Canvas c(&image);
        UsePen(c, 1);
        c.Brush() = {RGBColor(255, 0, 0), bsSolid};
        c.Rectangle(2, 3, 10, 8);
    }
    EXPECT_EQ(InkBox(image), TRect(2, 3, 10, 8));
    EXPECT_EQ(image.pixel(2, 3), Black);
    EXPECT_EQ(image.pixel(9, 7), Black);
    EXPECT_EQ(image.pixel(5, 5), Red); // interior takes the brush
    EXPECT_EQ(image.pixel(3, 4), Red);
}

// FillRect uses only the brush and no pen. The inked pixels are columns 5 to 8 and rows 6 to 7.
TEST(CanvasShapes, FillRectExcludesRightAndBottom)
{
    QImage image = WhiteImage();
    {
        Canvas c(&image);
        c.Brush() = {Colors::Black, bsSolid};
        c.FillRect(TRect(5, 6, 9, 8));
        // Only the style changes. The brush colour stays black, so any ink in the second box would
        // come from a clear brush drawing.
        c.Brush().Style = bsClear;
        c.FillRect(TRect(20, 20, 30, 30)); // a clear brush fills nothing
    }
    EXPECT_EQ(InkBox(image), TRect(5, 6, 9, 8));
}

// The frame of an object drawn as one rectangle: pen width w from
// (left + w div 2, top + w div 2), width + 1 - w wide, stays inside the
// object's box for every width.
TEST(CanvasShapes, WidePenFrameFillsExactlyTheObjectBox)
{
    // Worked example for w = 3: x = 5, y = 6, and the corner is (5+20+1-3, 6+12+1-3) = (23, 16). A
    // 3-wide pen centred on column 5 covers columns 4 to 6, and on column 22 it covers 21 to 23.
    // The ink therefore ends at the exclusive edge 24, which is the object box (4,5,24,17).
    for (int w : {1, 2, 3, 4, 5}) {
        QImage image = WhiteImage();
        {
            Canvas c(&image);
            UsePen(c, w);
            c.Brush().Style = bsClear;
            const int left = 4, top = 5, width = 20, height = 12;
            const int x = left + w / 2, y = top + w / 2;
            c.Rectangle(x, y, x + width + 1 - w, y + height + 1 - w);
        }
        EXPECT_EQ(InkBox(image), TRect(4, 5, 24, 17)) << "pen width " << w;
        // The frame is exactly w pixels thick. Column 4+w-1 is its last pixel, and column 4+w is
        // inside the box, which the clear brush leaves white.
        EXPECT_EQ(image.pixel(4 + w - 1, 10), Black) << "pen width " << w;
        EXPECT_EQ(image.pixel(4 + w, 10), White) << "pen width " << w;
    }
}

TEST(CanvasShapes, InsideFramePenAndMissingPen)
{
    QImage inside = WhiteImage();
    {
        Canvas c(&inside);
        // With psInsideFrame, a 3-wide pen is kept within the rectangle's box. The frame covers
        // columns 5 to 7, and column 8 stays white.
        UsePen(c, 3, psInsideFrame);
        c.Brush().Style = bsClear;
        c.Rectangle(5, 5, 15, 15);
    }
    EXPECT_EQ(InkBox(inside), TRect(5, 5, 15, 15));
    EXPECT_EQ(inside.pixel(7, 10), Black);
    EXPECT_EQ(inside.pixel(8, 10), White);

    // Without a pen the filled area is one pixel smaller each way.
    QImage noPen = WhiteImage();
    {
        Canvas c(&noPen);
        UsePen(c, 1, psClear);
        c.Brush() = {Colors::Black, bsSolid};
        c.Rectangle(5, 5, 15, 15);
    }
    // The fill covers columns and rows 5 to 13, so the exclusive edge is 14.
    EXPECT_EQ(InkBox(noPen), TRect(5, 5, 14, 14));
}

// LineTo inks from the current position towards the target and stops before the target pixel.
// Going leftwards from 12 to 2, it inks x = 12 down to 3, which gives the box (3,5,13,6).
TEST(CanvasLines, LineToLeavesOutTheEndPixel)
{
    struct Case
    {
        QPoint from, to;
        TRect box;
    } cases[] = {
        {{2, 5}, {12, 5}, {2, 5, 12, 6}},   // rightwards
        {{12, 5}, {2, 5}, {3, 5, 13, 6}},   // leftwards
        {{5, 2}, {5, 9}, {5, 2, 6, 9}},     // downwards
        {{3, 3}, {10, 10}, {3, 3, 10, 10}}, // diagonal
        {{7, 7}, {7, 7}, {}},               // zero length draws nothing
    };
    for (const Case &k : cases) {
        QImage image = WhiteImage();
        {
            Canvas c(&image);
            UsePen(c, 1);
            c.MoveTo(k.from.x(), k.from.y());
            c.LineTo(k.to.x(), k.to.y());
            // PenPos moves to the target in every case, the zero-length line included.
            EXPECT_EQ(c.PenPos(), k.to);
        }
        const auto box = InkBox(image);
        // The zero-length case has a default TRect, which the test takes as empty, and then
        // expects no ink at all.
        if (k.box.IsEmpty())
            EXPECT_FALSE(box.has_value());
        else
            EXPECT_EQ(box, k.box) << k.from.x() << "," << k.from.y();
    }
}

// Each count assumes the pattern starts "on" at x = 0 and repeats. For dash-dot, one 24-pixel
// period has 9+3 = 12 pixels on. The remaining 12 pixels give 9 more before the next gap, so 21 in
// all. Dash-dot-dot gives 15 + 9 = 24 the same way.
TEST(CanvasLines, PenStylesDrawTheirPatterns)
{
    struct Case
    {
        int style;
        int inkOf36; // pixels of a 36-pixel line
    } cases[] = {
        {psSolid, 36},      {psInsideFrame, 36}, {psDash, 30}, // 18 on, 6 off
        {psDot, 18},                                           // 3 on, 3 off
        {psDashDot, 21},                                       // 9, 6, 3, 6
        {psDashDotDot, 24},                                    // 9, 3, 3, 3, 3, 3
        {psClear, 0},
    };
    for (const Case &k : cases) {
        QImage image = WhiteImage(50, 10);
        {
            Canvas c(&image);
            // A transparent background leaves the pattern gaps white, so only the dashes count.
            c.SetBkMode(TRANSPARENT);
            UsePen(c, 1, k.style);
            c.MoveTo(0, 4);
            c.LineTo(36, 4);
        }
        EXPECT_EQ(CountInk(image, 4), k.inkOf36) << "style " << k.style;
    }
}

// With OPAQUE mode, the gaps take the background colour. In the 3-on, 3-off dot pattern, x = 0 is
// pen black and x = 3 is the first gap pixel, so it is red.
TEST(CanvasLines, OpaqueBackgroundFillsDashGaps)
{
    QImage image = WhiteImage(50, 10);
    {
        Canvas c(&image);
        c.SetBkMode(OPAQUE);
        c.SetBkColor(RGBColor(255, 0, 0));
        UsePen(c, 1, psDot);
        c.MoveTo(0, 4);
        c.LineTo(12, 4);
    }
    EXPECT_EQ(image.pixel(0, 4), Black);
    EXPECT_EQ(image.pixel(3, 4), Red);
}

// XOR with yellow (255,255,0) flips red and green and leaves blue. A second identical pass flips
// each pixel back, so the picture is restored exactly.
TEST(CanvasLines, XorTwiceRestoresThePicture)
{
    QImage image = WhiteImage();
    {
        Canvas c(&image);
        c.Brush() = {RGBColor(10, 120, 200), bsSolid};
        c.FillRect(TRect(0, 0, 20, 40));
    }
    // A deep copy, because the image is drawn on again below.
    const QImage before = image.copy();
    {
        Canvas c(&image);
        UsePen(c, 1, psSolid, RGBColor(255, 255, 0));
        c.Pen().Mode = pmXor;
        c.Brush().Style = bsClear;
        c.MoveTo(2, 2);
        c.LineTo(35, 30);
        c.Rectangle(5, 5, 30, 25);
    }
    EXPECT_NE(image, before);
    // (5,10) lies on the rectangle's left edge, inside the blue-filled half and away from the
    // line. It shows 10^255 and 120^255, with blue unchanged at 200.
    EXPECT_EQ(image.pixel(5, 10), qRgb(10 ^ 255, 120 ^ 255, 200));
    {
        Canvas c(&image);
        UsePen(c, 1, psSolid, RGBColor(255, 255, 0));
        c.Pen().Mode = pmXor;
        c.Brush().Style = bsClear;
        c.MoveTo(2, 2);
        c.LineTo(35, 30);
        c.Rectangle(5, 5, 30, 25);
    }
    EXPECT_EQ(image, before);
}

TEST(CanvasState, ClipAndRestoreDC)
{
    QImage image = WhiteImage();
    {
        Canvas c(&image);
        c.Brush() = {Colors::Black, bsSolid};
        const int level = c.SaveDC();
        // Clip rectangles combine by intersection: (10,10,20,20) ∩ (15,0,40,18) = (15,10,20,18).
        c.IntersectClipRect(10, 10, 20, 20);
        c.IntersectClipRect(15, 0, 40, 18);
        EXPECT_EQ(c.ClipBox(), TRect(15, 10, 20, 18));
        c.FillRect(TRect(0, 0, 40, 40));
        EXPECT_TRUE(c.RestoreDC(level));
        EXPECT_FALSE(c.ClipBox().has_value());
        EXPECT_FALSE(c.RestoreDC(-1)); // nothing saved any more
        // This fill lies outside the old clip, so its ink proves that RestoreDC removed the clip.
        c.FillRect(TRect(0, 30, 1, 31));
    }
    // The crop stops above row 30, so the box shows only the clipped fill.
    EXPECT_EQ(InkBox(image.copy(0, 0, 40, 29)), TRect(15, 10, 20, 18));
    EXPECT_EQ(image.pixel(0, 30), Black);
}

TEST(CanvasState, RestoreDcBringsBackPenFontAndMapping)
{
    QImage image = WhiteImage();
    // No pixels are read here, so the canvas needs no inner scope.
    Canvas c(&image);
    c.SaveDC();
    c.Pen().Width = 4;
    c.Font().SetHeight(-30);
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetViewportOrg(5, 5);
    c.SaveDC();
    c.Pen().Width = 7;
    // Restoring to level 1 brings back the state from before the first SaveDC. Those are the
    // defaults: pen width 1, font height -11, MM_TEXT and identity mapping.
    EXPECT_TRUE(c.RestoreDC(1)); // back to the first level, dropping the second
    EXPECT_EQ(c.Pen().Width, 1);
    EXPECT_EQ(c.Font().Height(), -11);
    EXPECT_EQ(c.MapMode(), MM_TEXT);
    EXPECT_EQ(c.LogicalToDevice(QPoint(1, 1)), QPoint(1, 1));
}

// A window extent of 200 onto a viewport extent of 100 halves logical coordinates, then shifts
// them by the viewport origin 1. Logical 20 maps to 1 + 10 = 11, and 60 maps to 1 + 30 = 31.
TEST(CanvasMapping, AnisotropicDrawsAtHalfScaleFromTheViewportOrigin)
{
    QImage image = WhiteImage();
    {
        Canvas c(&image);
        c.SetMapMode(MM_ANISOTROPIC);
        c.SetWindowExt(200, 200);
        c.SetViewportExt(100, 100);
        c.SetViewportOrg(1, 1);
        c.Brush() = {Colors::Black, bsSolid};
        c.FillRect(TRect(20, 20, 60, 60));
        EXPECT_EQ(c.DeviceToLogical(QPoint(11, 11)), QPoint(20, 20));
    }
    EXPECT_EQ(InkBox(image), TRect(11, 11, 31, 31));
}

TEST(CanvasRegions, IntersectedRegionsFillOnlyTheOverlap)
{
    QImage image = WhiteImage();
    {
        Canvas c(&image);
        const CanvasRegion a = CanvasRegion::Rect(0, 0, 20, 20);
        const CanvasRegion b = CanvasRegion::Rect(10, 5, 30, 30);
        // The overlap of (0,0,20,20) and (10,5,30,30) is (10,5,20,20).
        c.FillRgn(a.Intersected(b), {Colors::Black, bsSolid});
    }
    EXPECT_EQ(InkBox(image), TRect(10, 5, 20, 20));

    QImage ellipse = WhiteImage();
    {
        Canvas c(&ellipse);
        c.FillRgn(CanvasRegion::Ellipse(0, 0, 20, 20), {Colors::Black, bsSolid});
    }
    EXPECT_EQ(ellipse.pixel(10, 10), Black);
    EXPECT_EQ(ellipse.pixel(0, 0), White); // corners stay out
    // The ellipse touches all four edges of its box, yet the corner pixels stay white.
    EXPECT_EQ(InkBox(ellipse), TRect(0, 0, 20, 20));
}

TEST(CanvasShapes, EllipsePolygonAndRoundRectStayInTheirBox)
{
    QImage image = WhiteImage();
    {
        Canvas c(&image);
        UsePen(c, 1);
        c.Brush() = {Colors::Black, bsSolid};
        c.Ellipse(2, 2, 12, 12);
        c.RoundRect(14, 2, 30, 12, 6, 6);
        c.Polygon(QPolygon({QPoint(5, 20), QPoint(15, 20), QPoint(10, 30)}));
    }
    // Each crop isolates one shape. The second crop starts at x = 13, so the round rectangle's
    // box, columns 14 to 30, reads as 1 to 17.
    EXPECT_EQ(InkBox(image.copy(0, 0, 13, 13)), TRect(2, 2, 12, 12));
    EXPECT_EQ(InkBox(image.copy(13, 0, 27, 13)), TRect(1, 2, 17, 12));
    EXPECT_EQ(image.pixel(14, 2), White); // rounded corner
    EXPECT_EQ(image.pixel(10, 24), Black);
}

// SetSize(8) stores height -11, a negative height meaning character height, and one line of "I"
// measures 12. QFontInfo reports the family actually matched, so these family checks hold only
// where the Liberation fonts are installed.
TEST(CanvasFonts, ArialResolvesToLiberationSansWithTheLayoutMetrics)
{
    QImage image = WhiteImage();
    Canvas c(&image);
    c.Font().SetName(QStringLiteral("Arial"));
    c.Font().SetSize(8);
    EXPECT_EQ(c.Font().Height(), -11);
    EXPECT_EQ(c.Font().Size(), 8);
    EXPECT_EQ(c.TextHeight(QStringLiteral("I")), 12);
    EXPECT_EQ(QFontInfo(c.Font().ToQFont(-11)).family(), QStringLiteral("Liberation Sans"));

    struct Case
    {
        const char *requested, *resolved;
    } cases[] = {{"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
    for (const Case &k : cases) {
        CanvasFont f;
        f.SetName(QString::fromLatin1(k.requested));
        EXPECT_EQ(QFontInfo(f.ToQFont(-11)).family(), QString::fromLatin1(k.resolved));
    }
}

// A positive height sets the whole cell, so a line is about 24 high. A negative height sets the
// character height without internal leading, so the same number gives a taller line.
TEST(CanvasFonts, PositiveHeightIsTheCellHeight)
{
    QImage image = WhiteImage();
    Canvas c(&image);
    c.Font().SetName(QStringLiteral("Arial"));
    c.Font().SetHeight(24);
    EXPECT_NEAR(c.TextHeight(QStringLiteral("I")), 24, 1);
    c.Font().SetHeight(-24);
    EXPECT_GT(c.TextHeight(QStringLiteral("I")), 25);
}

TEST(CanvasFonts, RecordStyleBitsMapBothWays)
{
    // Bit 1 is bold, 2 italic, 4 strike-out and 8 underline. The loop checks that all 16
    // combinations survive the round trip.
    EXPECT_EQ(FontStylesFromRecordBits(1 | 4), fsBold | fsStrikeOut);
    EXPECT_EQ(FontStylesFromRecordBits(2 | 8), fsItalic | fsUnderline);
    for (int bits = 0; bits < 16; ++bits)
        EXPECT_EQ(RecordBitsFromFontStyles(FontStylesFromRecordBits(bits)), bits);
}

// The image is declared before the canvas, so it is built first and the canvas gets a pointer to a
// live image.
class CanvasText : public ::testing::Test
{
protected:
    QImage image = WhiteImage(300, 200);
    Canvas canvas{&image};
    void SetUp() override
    {
        canvas.Font().SetName(QStringLiteral("Arial"));
        canvas.Font().SetSize(8);
        canvas.SetBkMode(TRANSPARENT);
    }
};

// With DT_CALCRECT, DrawText keeps Left and Top and sets Right and Bottom from the measured text.
// It returns the height and draws nothing, which the final InkBox check confirms. Without
// DT_WORDBREAK the input width of 10 has no effect.
TEST_F(CanvasText, CalcRectMeasuresWithoutDrawing)
{
    const int line = canvas.TextHeight(QStringLiteral("I"));
    const int wordWidth = canvas.TextWidth(QStringLiteral("Folioscope"));
    const int twoWords = canvas.TextWidth(QStringLiteral("Folioscope report"));
    struct Case
    {
        const char *text;
        unsigned format;
        int inWidth;
        int outWidth, outHeight;
    } cases[] = {
        {"Folioscope report", DT_SINGLELINE, 10, twoWords, line},
        {"Folioscope report", 0, 10, twoWords, line},
        // word break at the blank: two lines, as wide as the wider word
        {"Folioscope report", DT_WORDBREAK, wordWidth + 2, wordWidth, 2 * line},
        // fits on one line
        {"Folioscope report", DT_WORDBREAK, 300, twoWords, line},
        // a word too long for the width is not split; the width grows
        {"Folioscope", DT_WORDBREAK, 10, wordWidth, line},
        // explicit breaks make lines; single line ignores them
        {"Folioscope\r\nreport", 0, 300, wordWidth, 2 * line},
        {"Folioscope\nreport", DT_SINGLELINE | DT_WORDBREAK, 300,
         canvas.TextWidth(QStringLiteral("Folioscopereport")), line},
        {"", DT_WORDBREAK, 100, 0, 0},
    };
    for (const Case &k : cases) {
        // The input rectangle has zero height and only its width matters.
        TRect r(7, 9, 7 + k.inWidth, 9);
        const int h = canvas.DrawText(QString::fromLatin1(k.text), r, k.format | DT_CALCRECT);
        EXPECT_EQ(r, TRect(7, 9, 7 + k.outWidth, 9 + k.outHeight)) << k.text << " " << k.format;
        EXPECT_EQ(h, k.outHeight) << k.text;
    }
    canvas.EndPaint();
    EXPECT_FALSE(InkBox(image).has_value());
}

TEST_F(CanvasText, ExpandTabsAndPrefixes)
{
    TRect plain(0, 0, 300, 0);
    // DT_EXPANDTABS widens the tab to well beyond a single blank.
    canvas.DrawText(QStringLiteral("a\tb"), plain, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
    EXPECT_GT(plain.Width(), canvas.TextWidth(QStringLiteral("a b")) + 10);

    TRect prefixed(0, 0, 300, 0);
    // A single & is dropped and && becomes &, so the width matches "Save & go". DT_NOPREFIX
    // measures the ampersand as it stands.
    canvas.DrawText(QStringLiteral("&Save && go"), prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.Width(), canvas.TextWidth(QStringLiteral("Save & go")));
    TRect raw(0, 0, 300, 0);
    canvas.DrawText(QStringLiteral("&Save"), raw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(raw.Width(), canvas.TextWidth(QStringLiteral("&Save")));
}

TEST_F(CanvasText, DrawTextAlignsAndClips)
{
    TRect right(0, 0, 200, 40);
    canvas.DrawText(QStringLiteral("WWW"), right, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
    TRect clipped(0, 100, 10, 140);
    canvas.DrawText(QStringLiteral("WWWWWWWW"), clipped, DT_SINGLELINE);
    canvas.EndPaint();
    // The crop keeps rows 0 to 49, which holds only the right-aligned line. That line must end
    // within 5 pixels of x = 200, with its top no higher than one 12-pixel line above the bottom
    // edge at 40.
    const auto box = InkBox(image.copy(0, 0, 300, 50));
    ASSERT_TRUE(box.has_value());
    EXPECT_LE(box->Right, 200);
    EXPECT_GE(box->Right, 195);
    EXPECT_GE(box->Top, 40 - 12);
    // Rows 90 to 149 hold the 10-pixel-wide rectangle. Its ink must not pass x = 10, though the
    // text is far wider.
    const auto clippedBox = InkBox(image.copy(0, 90, 300, 60));
    ASSERT_TRUE(clippedBox.has_value());
    EXPECT_LE(clippedBox->Right, 10);
}

TEST_F(CanvasText, ExtTextOutAlignsOnTheReferencePoint)
{
    const int width = canvas.TextWidth(QStringLiteral("WIDE"));
    struct Case
    {
        unsigned align;
        int expectLeft;
    } cases[] = {{TA_LEFT, 150}, {TA_RIGHT, 150 - width}, {TA_CENTER, 150 - width / 2}};
    for (const Case &k : cases) {
        // The canvas persists across cases, so the image is cleared and EndPaint is called on each
        // pass.
        image.fill(Qt::white);
        canvas.SetTextAlign(k.align);
        canvas.ExtTextOut(150, 50, 0, nullptr, QStringLiteral("WIDE"));
        canvas.EndPaint();
        const auto box = InkBox(image);
        ASSERT_TRUE(box.has_value());
        EXPECT_NEAR(box->Left, k.expectLeft, 2) << "align " << k.align;
        EXPECT_NEAR(box->Right, k.expectLeft + width, 2) << "align " << k.align;
        EXPECT_GE(box->Top, 50); // the reference point is on the top edge
        EXPECT_LE(box->Bottom, 50 + 12);
    }
}

TEST_F(CanvasText, ExtTextOutClipsToItsRectangle)
{
    const TRect clip(100, 40, 120, 80);
    // ETO_CLIPPED with the clip rectangle keeps the ink at x < 120, though the text is wider.
    canvas.ExtTextOut(100, 50, ETO_CLIPPED, &clip, QStringLiteral("WWWWWWWW"));
    canvas.EndPaint();
    const auto box = InkBox(image);
    ASSERT_TRUE(box.has_value());
    EXPECT_LE(box->Right, 120);
}

TEST_F(CanvasText, RotatedFontRunsUpwardsAtNinetyDegrees)
{
    const int width = canvas.TextWidth(QStringLiteral("ROTATED"));
    // Rotated takes tenths of a degree, so 900 is a quarter turn. The text then runs upwards from
    // (100,150), ending about one text width above the point.
    canvas.SetFont(canvas.Font().Rotated(900));
    canvas.ExtTextOut(100, 150, 0, nullptr, QStringLiteral("ROTATED"));
    canvas.EndPaint();
    const auto box = InkBox(image);
    ASSERT_TRUE(box.has_value());
    // Upwards from the point; the cell's top edge runs through it, so the
    // glyphs lie to its right.
    EXPECT_NEAR(box->Bottom, 150, 2);
    EXPECT_NEAR(box->Top, 150 - width, 3);
    EXPECT_GE(box->Left, 100);
    // 13 is about one line height of the 8-point font, which is the width of the rotated cell.
    EXPECT_LE(box->Right, 100 + 13);
}

// The other quarter turns, with right alignment: the point is where the
// text ends.
TEST_F(CanvasText, RotatedRightAlignedTextEndsAtThePoint)
{
    const int w = canvas.TextWidth(QStringLiteral("ROTATED"));
    const int h = canvas.TextHeight(QStringLiteral("ROTATED"));
    // Each case rotates the upright font, so rotations do not add up from case to case.
    const CanvasFont upright = canvas.Font();
    canvas.SetTextAlign(TA_RIGHT);
    struct Case
    {
        int tenths;
        TRect cell; // where the text cell lies around the point (150, 100)
    } cases[] = {
        {900, {150, 100, 150 + h, 100 + w}},  // ends at the point coming up from below
        {1800, {150, 100 - h, 150 + w, 100}}, // upside down, runs leftwards to the point
        {2700, {150 - h, 100 - w, 150, 100}}, // runs downwards to the point
    };
    for (const Case &k : cases) {
        image.fill(Qt::white);
        canvas.SetFont(upright.Rotated(k.tenths));
        canvas.ExtTextOut(150, 100, 0, nullptr, QStringLiteral("ROTATED"));
        canvas.EndPaint();
        const auto box = InkBox(image);
        ASSERT_TRUE(box.has_value()) << k.tenths;
        EXPECT_GE(box->Left, k.cell.Left - 1) << k.tenths;
        EXPECT_LE(box->Right, k.cell.Right + 1) << k.tenths;
        EXPECT_GE(box->Top, k.cell.Top - 1) << k.tenths;
        EXPECT_LE(box->Bottom, k.cell.Bottom + 1) << k.tenths;
        // The longer side of the ink box must nearly reach the text width, which shows the whole
        // string was drawn and not clipped away.
        EXPECT_GT(std::max(box->Width(), box->Height()), w - 4) << k.tenths;
    }
}

TEST_F(CanvasText, TextExtentFollowsTheMapping)
{
    // Text is drawn at the mapped scale. Under a 96-to-192 mapping its extent in logical units
    // therefore stays the same, up to rounding.
    const QSize full = canvas.TextExtent(QStringLiteral("Folioscope"));
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt(96, 96);
    canvas.SetViewportExt(192, 192);
    const QSize mapped = canvas.TextExtent(QStringLiteral("Folioscope"));
    EXPECT_NEAR(mapped.width(), full.width(), 2);
    EXPECT_NEAR(mapped.height(), full.height(), 1);
}

TEST(CanvasLines, PenModesMixWithWhatIsDrawn)
{
    // d is the colour already on the image and p is the pen colour. Each case gives the expected
    // result of one pen mode on the 24-bit values.
    const QRgb d = qRgb(0x0F, 0xF0, 0x33);
    const QRgb p = qRgb(0x55, 0x5A, 0xA5);
    auto rgb = [](unsigned v) { return qRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); };
    // Masking with All drops the alpha byte, which ~ would otherwise set.
    const unsigned D = d & 0xFFFFFF, P = p & 0xFFFFFF, All = 0xFFFFFF;
    struct Case
    {
        int mode;
        QRgb expected;
    } cases[] = {
        {pmCopy, p},
        {pmBlack, rgb(0)},
        {pmWhite, rgb(All)},
        {pmNop, d},
        {pmNot, rgb(~D & All)},
        {pmNotCopy, rgb(~P & All)},
        {pmMergePenNot, rgb((P | ~D) & All)},
        {pmMaskPenNot, rgb(P & ~D & All)},
        {pmMergeNotPen, rgb((~P | D) & All)},
        {pmMaskNotPen, rgb(~P & D & All)},
        {pmMerge, rgb(P | D)},
        {pmNotMerge, rgb(~(P | D) & All)},
        {pmMask, rgb(P & D)},
        {pmNotMask, rgb(~(P & D) & All)},
        {pmXor, rgb(P ^ D)},
        {pmNotXor, rgb(~(P ^ D) & All)},
    };
    for (const Case &k : cases) {
        QImage image(4, 1, QImage::Format_RGB32);
        image.fill(d);
        {
            Canvas c(&image);
            UsePen(c, 1, psSolid, FromQColor(QColor(p)));
            c.Pen().Mode = k.mode;
            c.MoveTo(0, 0);
            // A line from 0 to 2 inks pixels 0 and 1 only. Pixel 2 is the end pixel that is left
            // out, so it keeps d in every mode.
            c.LineTo(2, 0);
        }
        EXPECT_EQ(image.pixel(1, 0), k.expected) << "mode " << k.mode;
        EXPECT_EQ(image.pixel(2, 0), d) << "mode " << k.mode;
    }
}

TEST(CanvasShapes, HatchedBrushLeavesGapsWhenTransparent)
{
    // Each hatch must ink more than 16 of the 256 pixels yet under 200. A transparent background
    // leaves the gaps white.
    for (int style : {bsBDiagonal, bsFDiagonal, bsCross, bsDiagCross, bsHorizontal, bsVertical}) {
        QImage image = WhiteImage(16, 16);
        {
            Canvas c(&image);
            c.SetBkMode(TRANSPARENT);
            c.Brush() = {Colors::Black, style};
            c.FillRect(TRect(0, 0, 16, 16));
        }
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            ink += CountInk(image, y);
        EXPECT_GT(ink, 16) << "style " << style;
        EXPECT_LT(ink, 200) << "style " << style;
    }
}

TEST_F(CanvasText, TextIsDrawnAtTheMappedScale)
{
    // The width is measured before the mapping changes. Under the 200-to-100 mapping, the drawn
    // text should be half that width, and its bottom should sit near half of a 12-pixel line.
    const int width = canvas.TextWidth(QStringLiteral("WWWW"));
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt(200, 200);
    canvas.SetViewportExt(100, 100);
    TRect r(0, 0, 400, 100);
    canvas.DrawText(QStringLiteral("WWWW"), r, DT_SINGLELINE | DT_NOPREFIX);
    canvas.EndPaint();
    const auto box = InkBox(image);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->Width(), width / 2, 2);
    EXPECT_LE(box->Bottom, 7);
}
