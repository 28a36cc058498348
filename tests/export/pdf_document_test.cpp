// The PDF writer of our own, driven through the canvas as the export drives
// it, and read back with poppler's tools and Qt.
#include "export/export_file.h"
#include "export/pdf_document.h"
#include "export/pdf_finish.h"
#include "platform/canvas.h"
#include "support/image_compare.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Dots per inch for both the fonts and the PDF pages, so coordinates in the tests that draw
// directly are in 1200ths of an inch. The raster checks divide by it to reach 72-dpi pixels.
constexpr int Resolution = 1200;

QPageLayout A4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

// Runs an external program and returns its stdout. It records a failure on a timeout after 60
// seconds or a non-zero exit but does not stop the test, so callers get whatever output there was.
QByteArray Tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Builds a font sized in points at Resolution; styles is a combination of fs flags.
CanvasFont FontOf(const QString &name, int points, unsigned styles = 0)
{
    CanvasFont font;
    font.SetName(name);
    font.SetPixelsPerInch(Resolution);
    font.SetSize(points);
    font.SetStyle(styles);
    return font;
}

class PdfDocumentTest : public ::testing::Test
{
protected:
    // Draws the pages (one function each) into a PDF; false when the
    // writer refused the drawing.
    bool Write(const std::vector<std::function<void(Canvas &)>> &pages)
    {
        // The refused cases expect no file at Path, so output appears there only once Commit is
        // reached.
        ExportFile file(Path());
        PdfDocument pdf(file, A4(), Resolution);
        {
            Canvas canvas(&pdf);
            for (const auto &page : pages) {
                pdf.BeginPage();
                page(canvas);
                pdf.EndPage();
            }
        }
        // A refused document is neither finished nor committed, and Write reports this as false.
        if (pdf.Refused())
            return false;
        // These strings become the document information; pdfinfo later shows the title with its ü
        // and the author.
        pdf.Finish({QStringLiteral("Title ü"), QStringLiteral("Author"), QStringLiteral("Test")});
        file.Commit();
        return true;
    }
    QString Path() const { return m_dir.filePath("out.pdf"); }
    QString Text() const { return QString::fromUtf8(Tool("pdftotext", {"-layout", Path(), "-"})); }

private:
    QTemporaryDir m_dir;
};

// Each case draws one text in one way. pdftotext must give back the same words in the same order,
// and pdffonts must list a font with a six-capital-letter subset prefix, of type CID TrueType,
// with Identity-H encoding, embedded, subset and with a Unicode map.
TEST_F(PdfDocumentTest, TextComesBackFromEverySortOfDrawing)
{
    struct Case
    {
        const char *Name;
        QString Font;
        unsigned Styles;
        QString Text;
        std::function<void(Canvas &, const QString &)> Draw;
    };
    auto drawText = [](Canvas &c, const QString &text) {
        TRect r(1000, 1000, 9000, 2000);
        c.DrawText(text, r, DT_LEFT | DT_SINGLELINE);
    };
    auto rightAligned = [](Canvas &c, const QString &text) {
        TRect r(1000, 1000, 9000, 2000);
        c.DrawText(text, r, DT_RIGHT | DT_SINGLELINE);
    };
    auto wrapped = [](Canvas &c, const QString &text) {
        TRect r(1000, 1000, 2500, 9000);
        c.DrawText(text, r, DT_WORDBREAK);
    };
    auto textOut = [](Canvas &c, const QString &text) {
        c.SetBkMode(TRANSPARENT);
        c.TextOut(1000, 3000, text);
    };
    auto turned = [](Canvas &c, const QString &text) {
        c.SetFont(c.Font().Rotated(900));
        c.TextOut(3000, 9000, text);
    };
    const Case cases[] = {
        {"plain", "Arial", 0, "Total 1,234.50", drawText},
        {"accents", "Times New Roman", fsBold, QString::fromUtf8("Grüße café"), drawText},
        {"cyrillic and euro", "Arial", fsItalic, QString::fromUtf8("Привет € 5"), rightAligned},
        {"underlined", "Courier New", fsUnderline | fsStrikeOut, "Lined", textOut},
        {"wrapped", "Arial", 0, "one two three four five six", wrapped},
        {"turned", "Arial", 0, "Upwards", turned},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Write({[&](Canvas &canvas) {
            canvas.SetFont(FontOf(c.Font, 10, c.Styles));
            c.Draw(canvas, c.Text);
        }})) << c.Name;
        const QStringList expected = c.Text.split(' ');
        // Splitting on any whitespace absorbs layout spacing and the line breaks of the wrapped
        // case, so only the words and their order are compared.
        const QStringList got = Text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        EXPECT_EQ(got, expected) << c.Name;
        const QString fonts = QString::fromUtf8(Tool("pdffonts", {Path()}));
        EXPECT_TRUE(fonts.contains(QRegularExpression("[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+"
                                                      "Identity-H\\s+yes\\s+yes\\s+yes")))
            << c.Name << "\n"
            << fonts.toStdString();
    }
}

// Drawings the writer does not reproduce exactly make Write return false and leave no file. This
// holds even when text is only measured and never drawn, and when the painter is used directly.
TEST_F(PdfDocumentTest, DrawingItCannotTakeExactlyIsRefused)
{
    struct Case
    {
        const char *Name;
        std::function<void(Canvas &)> Draw;
    };
    const Case cases[] = {
        {"hatched brush",
         [](Canvas &c) {
             c.FillRect(TRect(0, 0, 500, 500), CanvasBrush{Colors::Black, bsCross});
         }},
        {"joining script", [](Canvas &c) { c.TextOut(100, 100, QString::fromUtf8("مرحبا")); }},
        {"combining mark", [](Canvas &c) { c.TextOut(100, 100, QString::fromUtf8("e\u0301")); }},
        {"measured only",
         [](Canvas &c) { c.TextWidth(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd")); }},
        {"straight through the painter", [](Canvas &c) { c.Painter().drawLine(0, 0, 100, 100); }},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(Write({[&](Canvas &canvas) {
            canvas.SetFont(FontOf("Arial", 10));
            c.Draw(canvas);
        }})) << c.Name;
        EXPECT_FALSE(QFile::exists(Path())) << c.Name << ": no file is left";
    }
}

// Three identical pages are checked for page count, information, the A4 size of 595 by 842 points,
// how pictures are stored, and, by rasterising page 2, the clip.
TEST_F(PdfDocumentTest, PagesShapesPicturesAndInformationReadBack)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 0, 0, 255));
    auto page = [&](Canvas &c) {
        c.Brush() = CanvasBrush{Colors::Black, bsSolid};
        c.Rectangle(500, 500, 2000, 1500);
        c.Pen().Width = 20;
        c.Ellipse(2500, 500, 4000, 1500);
        c.MoveTo(500, 2000);
        c.LineTo(4000, 2500);
        c.IntersectClipRect(500, 3000, 1500, 3500);
        c.StretchDraw(TRect(500, 3000, 4500, 5000), picture);
        c.ClearClip();
        c.StretchDraw(TRect(500, 6000, 900, 6200), picture);
    };
    ASSERT_TRUE(Write({page, page, page}));
    const QString info = QString::fromUtf8(Tool("pdfinfo", {Path()}));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromUtf8("Title:           Title ü")));
    EXPECT_TRUE(info.contains("Author:          Author"));
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)"));
    // The picture is written once, however often it is drawn.
    const QString images = QString::fromUtf8(Tool("pdfimages", {"-list", Path()}));
    QStringList objects;
    // pdfimages -list prints two header lines, and field 10 of each row is the object number. Six
    // rows (two drawings on each of three pages) sharing one distinct object show the picture is
    // stored once.
    for (const QString &row : images.split('\n').mid(2))
        if (row.split(' ', Qt::SkipEmptyParts).size() > 10)
            objects << row.split(' ', Qt::SkipEmptyParts).at(10);
    EXPECT_EQ(objects.size(), 6) << images.toStdString();
    objects.removeDuplicates();
    EXPECT_EQ(objects.size(), 1) << images.toStdString();

    // The clip keeps the picture to its rectangle: red inside, white below.
    Tool("pdftoppm", {"-r", "72", "-f", "2", "-l", "2", "-png", "-singlefile", Path(),
                      QFileInfo(Path()).absolutePath() + "/page"});
    const QImage raster(QFileInfo(Path()).absolutePath() + "/page.png");
    ASSERT_FALSE(raster.isNull());
    // Maps 1200-dpi canvas units to 72-dpi pixels: (1000, 3250) becomes (60, 195), inside the clip
    // of 500–1500 by 3000–3500. (1000, 4200) lies in the picture's rectangle but below the clip,
    // so it stays white. (1200, 1000) lies inside the solid rectangle.
    auto at = [&](int x, int y) { return raster.pixel(x * 72 / Resolution, y * 72 / Resolution); };
    EXPECT_EQ(qRed(at(1000, 3250)), 200);
    EXPECT_EQ(qGreen(at(1000, 3250)), 0);
    EXPECT_EQ(at(1000, 4200), qRgb(255, 255, 255));
    EXPECT_EQ(at(1200, 1000), qRgb(0, 0, 0)) << "the rectangle's interior";
}

// A page of everything the writer draws itself, in logical units of 96 per
// inch as report pages are.
void DrawSampler(Canvas &c)
{
    // Set to 96 pixels per inch to match the sampler's logical units. The PDF test scales those
    // units to Resolution, while the image test draws them one to one.
    CanvasFont font;
    font.SetName("Arial");
    font.SetPixelsPerInch(96);
    font.SetSize(14);
    font.SetStyle(fsUnderline | fsStrikeOut);
    c.SetFont(font);
    c.SetBkMode(TRANSPARENT);
    c.TextOut(40, 40, "Underlined and struck out");
    font.SetStyle(fsBold);
    c.SetFont(font.Rotated(900));
    c.TextOut(60, 400, "Upwards");
    c.SetFont(font.Rotated(450));
    c.TextOut(200, 400, "Slanted");
    c.SetFont(font);
    TRect clipped(300, 100, 420, 130);
    c.DrawText("Cut off at the right edge of its box", clipped, DT_SINGLELINE);
    c.SetBkMode(OPAQUE);
    c.SetBkColor(RGBColor(255, 255, 0));
    TRect centred(300, 160, 700, 200);
    c.DrawText("Centred on yellow", centred, DT_CENTER | DT_SINGLELINE);
    c.Brush() = CanvasBrush{RGBColor(0, 128, 255), bsSolid};
    c.Pen() = CanvasPen{RGBColor(200, 0, 0), 4, psSolid, pmCopy};
    c.Ellipse(300, 250, 500, 350);
    c.RoundRect(550, 250, 750, 350, 40, 40);
    c.Polygon(QPolygon({QPoint(300, 400), QPoint(500, 500), QPoint(300, 600)}));
    c.Pen() = CanvasPen{Colors::Black, 1, psDash, pmCopy};
    c.MoveTo(550, 400);
    c.LineTo(750, 600);
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 160, 0, 255));
    // A transparent 10 by 10 square in the middle of the green picture checks that alpha is
    // carried into the PDF.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    c.StretchDraw(TRect(100, 650, 250, 800), picture);
}

// The same sampler is rasterised by poppler at 96 dpi and drawn directly on an image of the same
// size; fewer than 0.5% of the pixels may differ.
TEST_F(PdfDocumentTest, PageRasterisedMatchesTheSameDrawingOnAnImage)
{
    ASSERT_TRUE(Write({[](Canvas &c) {
        // A window extent of 96 against a viewport extent of Resolution scales each logical unit
        // to 12.5 device dots (1200 / 96).
        c.SetMapMode(MM_ANISOTROPIC);
        c.SetWindowExt(96, 96);
        c.SetViewportExt(Resolution, Resolution);
        DrawSampler(c);
    }}));
    const QString stem = QFileInfo(Path()).absolutePath() + "/raster";
    Tool("pdftoppm", {"-r", "96", "-png", "-singlefile", Path(), stem});
    const QImage poppler = QImage(stem + ".png").convertToFormat(QImage::Format_RGB32);
    QImage ours(poppler.size(), QImage::Format_RGB32);
    ours.fill(Qt::white);
    {
        Canvas canvas(&ours);
        DrawSampler(canvas);
    }
    ASSERT_FALSE(poppler.isNull());
    EXPECT_LT(DifferingShare(ours, poppler), 0.005);
}

// The subset keeps the outlines of the glyphs flagged in `used` (here those of "AÅ") unchanged.
// The unflagged glyph for "Z" loses its outline but keeps its advance, so glyph indexes and
// spacing stay valid in the reloaded font.
TEST(TrueTypeSubset, KeepsTheGlyphsDrawnAndEmptiesTheRest)
{
    QRawFont font = QRawFont::fromFont(QFont("DejaVu Sans"));
    ASSERT_TRUE(font.isValid());
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUtf8("AÅ"));
    const quint32 other = font.glyphIndexesForString("Z").at(0);
    // Sized to the highest of the three glyph indexes plus one, so every index looked up is in
    // range.
    std::vector<bool> used(static_cast<size_t>(std::max({glyphs[0], glyphs[1], other})) + 1);
    for (const quint32 g : glyphs)
        used[g] = true;
    const QByteArray subset = SubsetTrueType(font, used);
    // The subset is loaded at pixel size 100 and the source font is set to the same size, so their
    // bounding rectangles compare at one scale.
    QRawFont reloaded(subset, 100);
    ASSERT_TRUE(reloaded.isValid());
    font.setPixelSize(100);
    for (const quint32 g : glyphs)
        EXPECT_EQ(reloaded.pathForGlyph(g).boundingRect(), font.pathForGlyph(g).boundingRect());
    EXPECT_TRUE(reloaded.pathForGlyph(other).isEmpty());
    EXPECT_FALSE(font.pathForGlyph(other).isEmpty());
    EXPECT_EQ(reloaded.advancesForGlyphIndexes({other}), font.advancesForGlyphIndexes({other}));
}

} // namespace
