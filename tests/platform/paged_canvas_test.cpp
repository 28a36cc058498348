/*
 * Checks the Canvas on paper devices and the metrics read from one. A PDF writer at 600 dpi is
 * drawn on across two pages; a QPainter lent to a Canvas must combine its own transform and clip
 * with the clip the canvas sets. PrinterMetricsOf is checked against an A4 layout with margins,
 * then again after turning it to landscape. Each test builds its device, draws or measures, then
 * checks the PDF bytes, the pixels or the metric fields.
 */
#include "platform/canvas.h"
#include "platform/printer_metrics.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

// Paper devices have their own resolution and no raster mixes; drawing on
// them must work the same way through an own or a borrowed painter.
TEST(PagedCanvas, DrawsOnAPdfWriterWithItsResolution)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    {
        Canvas c(&writer);
        EXPECT_EQ(c.PixelsPerInchX(), 600);
        EXPECT_FALSE(c.IsBitmapDevice());
        c.Font().SetName(QStringLiteral("Arial"));
        c.Font().SetSize(10);
        // Ten points is 10/72 inch, which at 600 dpi is 83.3 pixels, rounded to 83; the sign is as
        // Font().Height() reports it.
        EXPECT_EQ(c.Font().Height(), -83); // 10 pt at 600 dpi
        c.Pen().Mode = pmXor;              // drawn as copy on paper
        c.Rectangle(100, 100, 1000, 500);
        TRect r(100, 600, 2000, 700);
        c.DrawText(QStringLiteral("Folioscope"), r, DT_SINGLELINE);
        EXPECT_TRUE(writer.newPage());
        c.SetFont(c.Font().Rotated(900));
        c.ExtTextOut(500, 2000, 0, nullptr, QStringLiteral("page two"));
    }
    buffer.close();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The page object may be followed by a newline or by a space, so both spellings are counted.
    EXPECT_GT(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), 0);
}

TEST(PagedCanvas, BorrowedPainterKeepsItsTransformAndClip)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(10, 10);
    painter.setClipRect(0, 0, 10, 10);
    {
        Canvas c(&painter);
        c.Brush() = {Colors::Black, bsSolid};
        c.IntersectClipRect(0, 0, 40, 5);
        c.FillRect(TRect(0, 0, 30, 30));
        c.ClearClip();
        c.FillRect(TRect(0, 8, 30, 30));
    }
    painter.end();
    // Traced in image pixels: the painter shifts by 10,10 and clips to 10..19 on both axes; the
    // canvas clip keeps only rows 10..14, so the first fill blackens 10..19 by 10..14. ClearClip
    // drops only the canvas clip, and the second fill starts at row 18, which leaves row 15 white,
    // blackens 19,19 and still stops at column 19.
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(19, 14), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(19, 15), qRgb(255, 255, 255)); // clipped by the canvas
    EXPECT_EQ(image.pixel(19, 19), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 19), qRgb(255, 255, 255)); // clipped by the painter
    EXPECT_EQ(image.pixel(9, 9), qRgb(255, 255, 255));
}

TEST(PrinterMetrics, ComeFromThePageLayout)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 254 dpi there are 10 pixels per millimetre, so A4 at 210 x 297 mm gives 2100 x 2970, the
    // 5 and 10 mm margins give offsets 50 and 100, and the printable page is 2100 - 2*50 = 2000 by
    // 2970 - 2*100 = 2770.
    writer.setResolution(254); // 10 pixels per millimetre
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(5, 10, 5, 10), QPageLayout::Millimeter);
    PrinterMetrics m = PrinterMetricsOf(writer);
    EXPECT_EQ(m, (PrinterMetrics{2100, 2970, 50, 100, 254, 254, 2000, 2770, false}));

    writer.setPageOrientation(QPageLayout::Landscape);
    m = PrinterMetricsOf(writer);
    EXPECT_TRUE(m.Landscape);
    EXPECT_EQ(m.PhysicalWidth, 2970);
    // In landscape the sides swap, and the page height becomes 2100 - 2*100 = 1900, so the 10 mm
    // margins still come off the top and bottom.
    EXPECT_EQ(m.PageHeight, 1900);
}
