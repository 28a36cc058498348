// Painting of stored records, checked by pixel facts on an image.
#include "expr/function_library.h"
#include "layout/recordpaint.h"
#include "platform/canvas.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The expected values are in the image's ARGB order. Parts store colours with red in the low byte,
// so part colour 0x0000FF reads back as 0xFFFF0000.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;

QImage Blank(int w = 200, int h = 120)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QRgb At(const QImage &image, int x, int y)
{
    // Sets the alpha byte so that comparisons with the opaque constants look only at the colour.
    return image.pixel(x, y) | 0xFF000000;
}

bool Dark(QRgb c)
{
    return qGray(c) < 128;
}

// Bounding box of dark pixels inside r.
QRect Ink(const QImage &image, const QRect &r = QRect())
{
    // A default QRect is null, so leaving r out scans the whole image.
    const QRect area = r.isNull() ? image.rect() : r;
    int l = INT_MAX, t = INT_MAX, rt = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Dark(At(image, x, y))) {
                l = std::min(l, x), t = std::min(t, y), rt = std::max(rt, x), b = std::max(b, y);
            }
    // When no pixel is dark, rt stays -1 and a null QRect is returned, which the empty-text test
    // relies on.
    return rt < 0 ? QRect() : QRect(QPoint(l, t), QPoint(rt, b));
}

template <class F> QImage Paint(F &&paint, int w = 200, int h = 120)
{
    QImage image = Blank(w, h);
    {
        // The canvas lives in its own block, so it is destroyed before the image is returned.
        Canvas canvas(&image);
        paint(canvas);
    }
    return image;
}

TEST(FramePainting, AllFourLinesAreOneRectangleOfLimitedWidth)
{
    CommonPart part;
    // All four sides are drawn, since 1 and 8 stand for left and bottom in the next test. The
    // 5-pixel pen lies inside the rectangle: x 10 to 14 are black and x 15 is white. The rectangle
    // excludes its right edge, so x 49 is black and x 50 is white. The returned inner rectangle is
    // shrunk by 5 on each side.
    part.Frame = 15;
    part.PenWidth = 5;
    part.LineColor = 0;
    TRect inner;
    const QImage image =
        Paint([&](Canvas &c) { inner = PaintBackgroundAndFrame(c, part, TRect(10, 10, 50, 30)); });
    EXPECT_EQ(At(image, 9, 20), White);
    EXPECT_EQ(At(image, 10, 20), Black);
    EXPECT_EQ(At(image, 14, 20), Black);
    EXPECT_EQ(At(image, 15, 20), White);
    EXPECT_EQ(At(image, 49, 20), Black);
    EXPECT_EQ(At(image, 50, 20), White);
    EXPECT_EQ(inner, TRect(15, 15, 45, 25));

    // 6 pixels high: the pen shrinks to 3 and the frame fills the object.
    const QImage low =
        Paint([&](Canvas &c) { PaintBackgroundAndFrame(c, part, TRect(10, 10, 50, 16)); });
    // 3 pixels from the top and 3 from the bottom meet, so the ink covers rows 10 to 15 and x 10
    // to 49.
    EXPECT_EQ(Ink(low), QRect(QPoint(10, 10), QPoint(49, 15)));
}

TEST(FramePainting, SingleSidesAreInwardLinesAndBackgroundFillsTheRectangle)
{
    CommonPart part;
    part.Frame = 1 | 8; // left and bottom
    part.PenWidth = 2;
    part.LineColor = 0x0000FF;       // red
    part.BackgroundColor = 0x00FF00; // green
    TRect inner;
    const QImage image =
        Paint([&](Canvas &c) { inner = PaintBackgroundAndFrame(c, part, TRect(10, 10, 50, 30)); });
    EXPECT_EQ(At(image, 10, 15), 0xFFFF0000);
    EXPECT_EQ(At(image, 11, 15), 0xFFFF0000);
    // Only the sides that are drawn move the inner rectangle: left from 10 to 12 and bottom from
    // 30 to 28. The background still fills the whole rectangle, as the green at (49, 10) shows.
    EXPECT_EQ(At(image, 12, 15), 0xFF00FF00);
    EXPECT_EQ(At(image, 30, 29), 0xFFFF0000);
    EXPECT_EQ(At(image, 30, 28), 0xFFFF0000);
    EXPECT_EQ(At(image, 30, 27), 0xFF00FF00);
    EXPECT_EQ(At(image, 49, 10), 0xFF00FF00); // no right or top line
    EXPECT_EQ(At(image, 50, 10), White);
    EXPECT_EQ(inner, TRect(12, 10, 50, 28));
}

TEST(CheckBoxPainting, SideIsEightTenthsOfTheShorterSideInStepsOfThirteen)
{
    struct Case
    {
        int w, h, side;
    };
    // Each expectation is 0.8 of the shorter side, rounded down to a multiple of 13 from 13
    // upwards. For example, 100x100 gives 80 and then 78; 10x10 gives 8; 15x16 gives 12; 40x20
    // gives 16 and then 13.
    for (const Case c : {Case{40, 20, 13}, Case{20, 40, 13}, Case{10, 10, 8}, Case{100, 100, 78},
                         Case{17, 17, 13}, Case{15, 16, 12}}) {
        EXPECT_EQ(CheckBoxSide(c.w, c.h), c.side) << c.w << "x" << c.h;
    }
}

TEST(CheckBoxPainting, BoxIsCentredAndTheTickOnlyWhenChecked)
{
    // The side is 13, and centring gives 10 + (40 - 13) / 2 = 23 across and 10 + (20 - 13) / 2 =
    // 13 down. The drawn box is inset by 1, so its ink runs from 24 to 34.
    const TRect rect(10, 10, 50, 30); // 13 x 13 square at (23, 13), b = 1
    const QImage unticked = Paint([&](Canvas &c) { PaintCheckBox(c, {false, false, 0}, rect); });
    EXPECT_EQ(Ink(unticked), QRect(QPoint(24, 14), QPoint(34, 24)));
    EXPECT_EQ(At(unticked, 29, 19), White);
    const QImage ticked = Paint([&](Canvas &c) { PaintCheckBox(c, {false, true, 0}, rect); });
    EXPECT_EQ(Ink(ticked), Ink(unticked));
    EXPECT_TRUE(Dark(At(ticked, 28, 21))); // inside the tick
    const QImage coloured = Paint([&](Canvas &c) {
        PaintCheckBox(c, {true, false, 0xFF0000}, rect);
    });
    // With the first flag set and part colour 0xFF0000, the inside of the box is filled blue.
    EXPECT_EQ(At(coloured, 29, 19), 0xFF0000FF);
    EXPECT_EQ(At(coloured, 23, 13), White); // the square outside the box is not filled
}

TEST(ShapePainting, ShapesFillAndOutlineTheirBox)
{
    ShapePart part;
    part.PenWidth = 1;
    part.FillColor = 0xFF0000; // blue
    part.LineColor = 0;
    const TRect rect(10, 10, 60, 40);
    part.Shape = 0;
    const QImage rectangle = Paint([&](Canvas &c) { PaintShape(c, part, rect); });
    // Shape 0 outlines exactly the rectangle, whose right and bottom edges are excluded, and fills
    // its inside.
    EXPECT_EQ(Ink(rectangle), QRect(QPoint(10, 10), QPoint(59, 39)));
    EXPECT_EQ(At(rectangle, 30, 25), 0xFF0000FF);
    part.Shape = 2;
    const QImage ellipse = Paint([&](Canvas &c) { PaintShape(c, part, rect); });
    EXPECT_EQ(At(ellipse, 11, 11), White);
    EXPECT_EQ(At(ellipse, 35, 25), 0xFF0000FF);
    part.Shape = 3;
    const QImage line = Paint([&](Canvas &c) { PaintShape(c, part, rect); });
    // Shape 3 is one horizontal line at mid-height, y = (10 + 40) / 2 = 25, with ink ending at x
    // 58.
    EXPECT_EQ(Ink(line), QRect(QPoint(10, 25), QPoint(58, 25)));
    part.Shape = 1;
    part.BrushStyle = 1; // clear brush paints white
    const QImage clear = Paint([&](Canvas &c) {
        // The green fill underneath shows that brush style 1 paints white instead of leaving the
        // background.
        c.FillRect(TRect(0, 0, 200, 120), {0x00FF00, bsSolid});
        PaintShape(c, part, rect);
    });
    EXPECT_EQ(At(clear, 35, 25), White);
    part.Shape = 7;
    part.BrushStyle = 0;
    const QImage up = Paint([&](Canvas &c) { PaintShape(c, part, rect); });
    // Shape 7 reaches the top edge while the top-left corner stays blank and the lower middle is
    // filled.
    EXPECT_EQ(Ink(up).top(), 10);
    EXPECT_EQ(At(up, 12, 12), White);
    EXPECT_EQ(At(up, 35, 35), 0xFF0000FF);
}

TextPart Text(const QString &text, int align, int angle = 0)
{
    // Fixed 12-point black Arial with an indent of 2 pixels. Only the text, alignment and angle
    // vary between tests.
    TextPart part;
    part.Text = text;
    part.FontSize = 12;
    part.FontName = QStringLiteral("Arial");
    part.FontCharset = 1;
    part.TextIndent = 2;
    part.Align = align;
    part.Angle = angle;
    part.ForegroundColor = 0;
    return part;
}

TEST(TextPainting, AlignmentPlacesTheTextInsideTheIndent)
{
    const TRect rect(20, 20, 180, 50);
    const QRect left = Ink(Paint([&](Canvas &c) { PaintText(c, Text("IIII", 0), rect, 96); }));
    const QRect right = Ink(Paint([&](Canvas &c) { PaintText(c, Text("IIII", 1), rect, 96); }));
    const QRect centre = Ink(Paint([&](Canvas &c) { PaintText(c, Text("IIII", 2), rect, 96); }));
    ASSERT_FALSE(left.isNull());
    // The rectangle runs from x 20 to 180 with an indent of 2, so left-aligned ink starts at 22 or
    // a little later, and right-aligned ink ends at 177 or a little before. Alignment codes: 0 is
    // left, 1 is right, 2 is centre.
    EXPECT_GE(left.left(), 22);
    EXPECT_LE(left.left(), 25);
    EXPECT_LE(right.right(), 177);
    EXPECT_GE(right.right(), 174);
    EXPECT_EQ(left.width(), right.width());
    // The centre of x 20 to 180 is 100.
    EXPECT_NEAR(centre.center().x(), 100, 2);
    EXPECT_GE(left.top(), 20);
}

TEST(TextPainting, WordWrapBreaksLinesAndVerticalAlignmentMovesThem)
{
    const TRect rect(20, 10, 90, 110);
    TextPart part = Text("word word word word", 0);
    const QRect single = Ink(Paint([&](Canvas &c) { PaintText(c, part, rect, 96); }));
    EXPECT_LT(single.height(), 20);
    part.WordWrap = true;
    const QRect wrapped = Ink(Paint([&](Canvas &c) { PaintText(c, part, rect, 96); }));
    // More than twice the single-line height means at least three lines, all of them within the
    // right edge of 90 minus the indent.
    EXPECT_GT(wrapped.height(), 2 * single.height());
    EXPECT_LE(wrapped.right(), 88);
    part.VertAlign = 1;
    const QRect bottom = Ink(Paint([&](Canvas &c) { PaintText(c, part, rect, 96); }));
    // Vertical alignment 1 moves the same block of lines down by more than 20 pixels while keeping
    // it inside the bottom at 110.
    EXPECT_GT(bottom.top(), wrapped.top() + 20);
    EXPECT_LE(bottom.bottom(), 110);
    EXPECT_EQ(bottom.height(), wrapped.height());
}

TEST(TextPainting, RotatedTextRunsAlongItsAngle)
{
    const TRect rect(50, 10, 110, 110);
    const QRect up = Ink(Paint([&](Canvas &c) { PaintText(c, Text("IIII", 0, 90), rect, 96); }));
    const QRect down = Ink(Paint([&](Canvas &c) { PaintText(c, Text("IIII", 0, 270), rect, 96); }));
    const QImage minus90 = Paint([&](Canvas &c) { PaintText(c, Text("IIII", 0, -90), rect, 96); });
    const QImage plus270 = Paint([&](Canvas &c) { PaintText(c, Text("IIII", 0, 270), rect, 96); });
    ASSERT_FALSE(up.isNull());
    EXPECT_GT(up.height(), up.width()) << "90 degrees runs upwards";
    // 60 is the middle of y 10 to 110.
    EXPECT_GT(up.top(), 60) << "left-aligned upward text starts at the bottom";
    EXPECT_LT(down.bottom(), 60) << "downward text starts at the top";
    // -90 and 270 must give the same pixels, which shows the angle is reduced to one turn.
    EXPECT_EQ(minus90, plus270);
    EXPECT_TRUE(rect.Contains(up.left(), up.top()) && rect.Contains(down.right(), down.bottom()));
}

TEST(TextPainting, EmptyTextDrawsNothingAndPageCountPlaceholderShowsDots)
{
    EXPECT_TRUE(Ink(Paint([&](Canvas &c) {
                    PaintText(c, Text("", 0), TRect(0, 0, 100, 30), 96);
                })).isNull());
    // Any text containing the page-count placeholder is shown as "..." in full, not just the
    // placeholder part.
    EXPECT_EQ(TextToShow(QStringLiteral("Page 1 of ") + expr::PageCountPlaceholder),
              QStringLiteral("..."));
    EXPECT_EQ(TextToShow(QStringLiteral("Page 1 of 3")), QStringLiteral("Page 1 of 3"));
}

QImage Quadrants()
{
    // A 2x2 image with red top-left, blue top-right, white bottom-left and green bottom-right, so
    // each corner of the painted area shows where it came from.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    image.setPixel(0, 1, qRgb(255, 255, 255));
    image.setPixel(1, 1, qRgb(0, 255, 0));
    return image;
}

TEST(PicturePainting, StretchCentreCropAndTransparency)
{
    const TRect rect(10, 10, 30, 30);
    PicturePart part;
    part.Bitmap = Quadrants();
    part.Stretch = true;
    // Stretched into the 20x20 rectangle, each source pixel covers a 10x10 quarter.
    const QImage stretched = Paint([&](Canvas &c) { PaintPicture(c, part, rect); });
    EXPECT_EQ(At(stretched, 12, 12), 0xFFFF0000);
    EXPECT_EQ(At(stretched, 27, 12), 0xFF0000FF);
    EXPECT_EQ(At(stretched, 27, 27), 0xFF00FF00);

    part.Stretch = false;
    // Without stretching, the image is drawn 2x2 at the rectangle's top-left corner, and the rest
    // stays white.
    const QImage plain = Paint([&](Canvas &c) { PaintPicture(c, part, rect); });
    EXPECT_EQ(At(plain, 10, 10), 0xFFFF0000);
    EXPECT_EQ(At(plain, 11, 11), 0xFF00FF00);
    EXPECT_EQ(At(plain, 12, 12), White);

    part.Center = true;
    // Centring puts the 2x2 image at 10 + (20 - 2) / 2 = 19.
    const QImage centred = Paint([&](Canvas &c) { PaintPicture(c, part, rect); });
    EXPECT_EQ(At(centred, 19, 19), 0xFFFF0000);
    EXPECT_EQ(At(centred, 20, 20), 0xFF00FF00);

    part.Center = false;
    part.Bitmap = QImage(40, 40, QImage::Format_RGB32);
    part.Bitmap.fill(Qt::blue);
    // A 40x40 image is clipped to the rectangle, x and y 10 to 29. Blue counts as dark, so Ink
    // finds it.
    const QImage cropped = Paint([&](Canvas &c) { PaintPicture(c, part, rect); });
    EXPECT_EQ(Ink(cropped), QRect(QPoint(10, 10), QPoint(29, 29)));

    part.Bitmap = Quadrants();
    part.Bitmap.setPixel(0, 1, qRgb(0, 0, 0)); // bottom-left: the transparent colour
    part.Bitmap.setPixel(1, 0, qRgb(0, 0, 0));
    part.Transparent = true;
    const QImage transparent = Paint([&](Canvas &c) {
        c.FillRect(TRect(0, 0, 200, 120), {0x00FFFF, bsSolid});
        PaintPicture(c, part, rect);
    });
    // The black top-right pixel lets the yellow fill show through at (11, 10), while the red pixel
    // at (10, 10) is still drawn.
    EXPECT_EQ(At(transparent, 11, 10), 0xFFFFFF00);
    EXPECT_EQ(At(transparent, 10, 10), 0xFFFF0000);
}

} // namespace
