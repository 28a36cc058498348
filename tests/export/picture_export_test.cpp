// Picture export: the geometry of a range painted into one picture, the gray
// values, the band writers read back by Qt, and whole exports of a report
// built in code (one record a page, each page with its own number).
#include "export/export_file.h"
#include "export/picture_export.h"
#include "export/streamed_pictures.h"
#include "model/printables.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/errors.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each case gives page height H, page count n and whether one separator row follows every page but
// the last; 7-row pages times 4 give 28 + 3 = 31 rows, with separators at rows 7, 15 and 23.
TEST(PictureLayoutTest, HeightsAndSeparatorRows)
{
    struct Case
    {
        int PageHeight, Pages;
        bool Separated;
        int64_t Height;
        std::vector<int64_t> Separators; // per page, -1 for none
    };
    const Case cases[] = {
        {100, 3, false, 300, {-1, -1, -1}},  // exactly n x H
        {100, 3, true, 302, {100, 201, -1}}, // rows H and 2H + 1; none below the last
        {100, 1, true, 100, {-1}},           // a single page has no line
        {1123, 2, true, 2247, {1123, -1}},   // an A4 page at 96 dpi
        {7, 4, true, 31, {7, 15, 23, -1}},   {100, 0, true, 0, {}},
    };
    for (const Case &c : cases) {
        // The width of 10 plays no part in any expectation here; only rows are checked.
        const PictureLayout layout{10, c.PageHeight, c.Pages, c.Separated};
        EXPECT_EQ(layout.Height(), c.Height) << c.PageHeight << "x" << c.Pages;
        // No page is indexed when Pages is 0, so the empty Separators vector is never read.
        for (int k = 0; k < c.Pages; ++k) {
            EXPECT_EQ(layout.SeparatorRow(k), c.Separators[k]) << "page " << k;
            // With separators each earlier page adds one row to a page's top, so page 2 of 100-row
            // pages starts at 202.
            EXPECT_EQ(layout.PageTop(k), k * (c.PageHeight + (c.Separated ? 1 : 0)));
        }
    }
}

// Each colour is checked through GrayOf and again through MakeGray on a one-pixel image, so both
// give the same value and MakeGray writes it to all three channels; black, white and equal
// channels keep their value.
TEST(PictureGrayTest, GrayValues)
{
    struct Case
    {
        int R, G, B, Gray;
    };
    const Case cases[] = {
        {255, 0, 0, 76}, {0, 0, 255, 27},      {0, 255, 0, 150}, {255, 255, 255, 255},
        {0, 0, 0, 0},    {128, 128, 128, 128}, {1, 1, 1, 1},     {10, 20, 30, 18},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GrayOf(c.R, c.G, c.B), c.Gray) << c.R << "," << c.G << "," << c.B;
        QImage image(1, 1, QImage::Format_RGB888);
        image.setPixel(0, 0, qRgb(c.R, c.G, c.B));
        MakeGray(image);
        EXPECT_EQ(image.pixel(0, 0), qRgb(c.Gray, c.Gray, c.Gray));
    }
}

// Channels depend on x, y and the seed, each taken modulo 256, so two patterns with different
// seeds differ and any shifted or swapped row shows in a comparison.
QImage Pattern(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 13 + seed) % 256, (x + y) % 256));
    return image;
}

// Each writer is told 8 rows in advance, which the writes fill exactly: 3 pattern rows, 1 black
// row, then 4 pattern rows.
TEST(BandPictureWriterTest, BandsReadBackInOrder)
{
    struct Case
    {
        const char *Format;
        int Width; // odd widths pad BMP rows
    };
    const Case cases[] = {{"bmp", 5}, {"bmp", 8}, {"png", 5}, {"png", 300}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("bands.") + c.Format);
        const QImage first = Pattern(c.Width, 3, 1);
        const QImage second = Pattern(c.Width, 4, 99);
        {
            ExportFile file(path);
            const auto writer = QLatin1String(c.Format) == QLatin1String("png")
                                    ? MakePngBandWriter(file, c.Width, 8)
                                    : MakeBmpBandWriter(file, c.Width, 8);
            writer->WriteRows(first);
            writer->WriteSolidRow(qRgb(0, 0, 0));
            writer->WriteRows(second);
            // Finish comes before Commit, in the same order the incomplete-picture test uses.
            writer->Finish();
            file.Commit();
        }
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.Format));
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(back.size(), QSize(c.Width, 8)) << c.Format << " " << c.Width;
        // Row 3 must be the black row and rows 4 to 7 the second pattern, so bands keep the order
        // they were written in.
        EXPECT_EQ(back.copy(0, 0, c.Width, 3), first) << c.Format;
        for (int x = 0; x < c.Width; ++x)
            EXPECT_EQ(back.pixel(x, 3), qRgb(0, 0, 0));
        EXPECT_EQ(back.copy(0, 4, c.Width, 4), second) << c.Format;
    }
}

// The writer expects 8 rows but receives 3; whichever of Finish or Commit throws, no file may
// remain at the path once the ExportFile is gone.
TEST(BandPictureWriterTest, AnIncompletePictureIsNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("short.png");
    try {
        ExportFile file(path);
        const auto writer = MakePngBandWriter(file, 4, 8);
        writer->WriteRows(Pattern(4, 3, 0));
        writer->Finish();
        file.Commit();
        // Only reached if nothing threw.
        FAIL() << "a picture short of rows must not be finished";
    } catch (const FscError &) {
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A report of one record a page: the data band is taller than half the page,
// and each page shows its record in big red letters on a coloured block.
class PictureExportTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Pins the screen to 96 dpi so page sizes in pixels do not depend on the machine; TearDown
        // passes 0, 0 to drop the override.
        ScreenMetrics::OverrideScreenDpi(96, 96);
        report = std::make_unique<TROZedazi>();
        report->SetDataSourceType(dstList);
        // Every band but the data band is hidden, so pages hold nothing but records.
        for (int i = 0; i < BandCount; ++i) {
            report->Bands(i)->SetVisible(i == biData);
            report->Bands(i)->SetHeightMM(5);
        }
        // Format asserts that the page count equals the record count, which this 200 mm band has
        // to bring about.
        report->Bands(biData)->SetHeightMM(200);
        auto *block = CreatePrintable<TKZShape>(report->Bands(biData));
        block->SetWidthMM(60);
        block->SetHeightMM(40);
        block->SetBackgroundColor(QStringLiteral("#FF0000"));
        auto *label = CreatePrintable<TKZDBText>(report->Bands(biData));
        label->SetText(QStringLiteral("ListItem"));
        label->SetTopMM(50);
        label->SetWidthMM(60);
        label->SetHeightMM(10);
    }
    void TearDown() override
    {
        // The report is unloaded while the 96 dpi override still holds.
        report->Unload();
        ScreenMetrics::OverrideScreenDpi(0, 0);
    }

    // Records are the strings "1" to "n"; an ASSERT failing here returns from this helper only,
    // and the calling test goes on.
    void Format(int pages)
    {
        QStringList records;
        for (int i = 1; i <= pages; ++i)
            records << QString::number(i);
        report->DataList = records;
        ASSERT_TRUE(report->FormatPages(100, nullptr, nullptr, nullptr));
        ASSERT_EQ(report->PageCount, pages);
    }

    // Converting to RGB888 gives one format to compare whatever file type was written; a missing
    // or unreadable file yields a null image, which then fails the size checks.
    QImage Exported(const QString &name, int type, bool separate, bool gray, int first, int last)
    {
        const QString path = dir.filePath(name);
        ExportPictures(*report, path, type, separate, gray, first, last);
        return QImage(path).convertToFormat(QImage::Format_RGB888);
    }

    std::unique_ptr<TROZedazi> report;
    QTemporaryDir dir;
};

// Five pages are formatted and pages 2 to 4 exported, so page 3 sits in the middle third, starting
// at row h + s; with separators the picture is 3h + 2 rows tall, for example 3 × 1123 + 2 = 3371
// for A4 at 96 dpi.
TEST_F(PictureExportTest, RangesStackPagesWithSeparatorRows)
{
    Format(5);
    const QImage page3 = RenderPageImage(*report, 3);
    const int w = page3.width();
    const int h = page3.height();
    struct Case
    {
        const char *Name;
        int Type;
        bool Separate;
    };
    const Case cases[] = {
        {"plain.bmp", PictureType::Bmp, false},
        {"separated.bmp", PictureType::Bmp, true},
        {"plain.png", PictureType::Png, false},
        {"separated.png", PictureType::Png, true},
        {"plain.gif", PictureType::Gif, false},
        {"separated.gif", PictureType::Gif, true},
        {"unknown.bmp", 1, true}, // any other type saves BMP
    };
    for (const Case &c : cases) {
        const QImage picture = Exported(c.Name, c.Type, c.Separate, false, 2, 4);
        const int s = c.Separate ? 1 : 0;
        ASSERT_EQ(picture.size(), QSize(w, 3 * h + 2 * s)) << c.Name;
        EXPECT_EQ(picture.copy(0, h + s, w, h), page3) << c.Name << ": the middle third is page 3";
        // The top third is page 2, which differs from page 3 because each page shows its own
        // record.
        EXPECT_NE(picture.copy(0, 0, w, h), page3) << c.Name;
        if (c.Separate) {
            // Rows h and 2h + 1 are the separator rows that PictureLayout places after pages 0 and
            // 1; every fiftieth pixel is sampled.
            for (const int row : {h, 2 * h + 1})
                for (int x = 0; x < w; x += 50)
                    EXPECT_EQ(picture.pixel(x, row), qRgb(0, 0, 0)) << c.Name << " row " << row;
        }
    }
}

// The gray PNG of page 1 must equal the rendered page after MakeGray. JPEG is lossy, so only its
// height is checked: two pages and one separator row.
TEST_F(PictureExportTest, GrayScaleAndJpegAndEmf)
{
    Format(2);
    const QImage gray = Exported("gray.png", PictureType::Png, false, true, 1, 1);
    QImage expected = RenderPageImage(*report, 1);
    MakeGray(expected);
    EXPECT_EQ(gray, expected);
    EXPECT_TRUE(gray.allGray());

    const QImage jpeg = Exported("page.jpg", PictureType::Jpeg, true, false, 1, 2);
    EXPECT_EQ(jpeg.height(), 2 * expected.height() + 1);

    const QString emf = dir.filePath("page.emf");
    ExportPictures(*report, emf, PictureType::Emf, false, false, 2, 2);
    QFile file(emf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An EMF header holds the signature " EMF" at byte 40.
    EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF"));
}

TEST_F(PictureExportTest, RangesBeyondTheLimitFailBeforeAnyFileOrStreamForPngAndBmp)
{
    // With separators, 60 pages of 1123 rows plus 59 separator rows make 67,439 rows, above the
    // 65,535 that JPEG and GIF dimensions can record.
    Format(60); // 60 A4 pages are 67,380 rows: beyond what JPEG and GIF can hold
    struct Case
    {
        const char *Name;
        int Type;
        const char *Refusal; // empty when the export succeeds
    };
    const Case cases[] = {
        {"all.jpg", PictureType::Jpeg, "too large for JPEG export"},
        {"all.gif", PictureType::Gif, "too large for GIF export"},
        {"all.png", PictureType::Png, ""},
        {"all.bmp", PictureType::Bmp, ""},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.Name);
        if (*c.Refusal) {
            try {
                // The refusal must come before any output: the path is checked to be absent
                // afterwards.
                ExportPictures(*report, path, c.Type, true, false, 1, 60);
                ADD_FAILURE() << c.Name << " must be refused";
            } catch (const FscError &error) {
                EXPECT_TRUE(error.message().contains(QLatin1String(c.Refusal)))
                    << error.message().toStdString();
                // The message names the requested range and then the format that cannot hold it.
                EXPECT_TRUE(
                    error.message().startsWith(QLatin1String("Pages 1 to 60 make a picture")))
                    << error.message().toStdString();
            }
            EXPECT_FALSE(QFile::exists(path)) << c.Name;
            continue;
        }
        ExportPictures(*report, path, c.Type, true, false, 1, 60);
        const int h = RenderPageImage(*report, 1).height();
        // QImageReader asks for the size alone rather than decoding a picture tens of thousands of
        // rows tall.
        EXPECT_EQ(QImageReader(path).size().height(), 60 * h + 59) << c.Name;
    }
}

TEST_F(PictureExportTest, RangesOutsideTheReportAreCutOrRefused)
{
    Format(2);
    const int h = RenderPageImage(*report, 1).height();
    // A range running past the last page is cut: 2 to 9 on two pages gives page 2 alone, one page
    // tall.
    EXPECT_EQ(Exported("cut.png", PictureType::Png, false, false, 2, 9).height(), h);
    // A range that starts after the last page is refused with FscError and leaves no file.
    EXPECT_THROW(
        ExportPictures(*report, dir.filePath("none.png"), PictureType::Png, false, false, 3, 4),
        FscError);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

} // namespace
