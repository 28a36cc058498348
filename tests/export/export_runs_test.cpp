// PDF and picture exports made by the program the way a user makes them, and
// checked with outside readers: poppler's tools for the PDF, LibreOffice for
// the enhanced metafile, Qt for the pictures.
#include "support/image_compare.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Examples = QStringLiteral(FSC_SOURCE_DIR "/examples/");
const QString E2e = QStringLiteral(TEST_DATA_DIR "/e2e/");
const QString Metafiles = QStringLiteral(TEST_DATA_DIR "/metafiles/");

struct ProcessResult
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

ProcessResult
Start(const QString &program, const QStringList &arguments, const QString &workDir = {},
      const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    // Waits up to 240000 ms (four minutes) for the program to finish. Output is read only after it
    // ends, so the whole of stdout and stderr comes back in one piece.
    EXPECT_TRUE(process.waitForFinished(240000)) << program.toStdString() << " must end";
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

class ExportRuns : public ::testing::Test
{
protected:
    // Runs the viewer headless, with the template first, then "-exporttofile=", then the caller's
    // switches, then "-closewhendone" so the process exits after the export. `TMPDIR` points at
    // `Stores`, so temporary files the viewer writes stay in this test's own directory and are
    // removed with the fixture.
    ProcessResult Fscview(const QString &templatePath, const QString &output,
                          QStringList switches = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", Stores.path());
        switches.prepend(QStringLiteral("-exporttofile=") + output);
        switches.prepend(templatePath);
        switches << QStringLiteral("-closewhendone");
        return Start(FSC_BINARY_DIR "/fscview", switches, Work.path(), environment);
    }
    QString Out(const QString &name) const { return Output.filePath(name); }

    // Each test gets a new fixture, so these three directories are fresh and empty for every test.
    // Loops inside a test overwrite the same output names.
    QTemporaryDir Work;
    QTemporaryDir Output;
    QTemporaryDir Stores;
};

// Splits on any run of whitespace, so the comparison ignores layout spacing that differs between
// pdftotext's "-layout" output and the text export.
QStringList Words(const QByteArray &text)
{
    return QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")),
                                         Qt::SkipEmptyParts);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks for a line that begins with the field name and a colon, and returns the rest of that line
// trimmed. It returns empty when the field is missing, so an empty expected author passes whether
// pdfinfo prints a blank Author line or none.
QString InfoField(const QByteArray &pdfinfo, const QString &field)
{
    const auto match =
        QRegularExpression(QStringLiteral("(?m)^") + field + QStringLiteral(":[ \\t]*(.*)$"))
            .match(QString::fromUtf8(pdfinfo));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

TEST_F(ExportRuns, PdfHoldsTheTextsOfTheTextExportInOrderWithItsInformation)
{
    struct Case
    {
        QString Template;
        int Pages;
        const char *Title;
        const char *Author;
    };
    // The templates under e2e set no title, so the PDF is expected to carry the title shown here
    // and an empty author.
    const Case cases[] = {
        {Examples + "sales.dtt", 1, "Sales 2024", "Folioscope examples"},
        {E2e + "pages.dtt", 3, "roZedazi", ""}, // the default title
        {E2e + "grouped.dtt", 1, "roZedazi", ""},
    };
    for (const Case &c : cases) {
        const QString pdf = Out("report.pdf");
        const QString text = Out("report.txt");
        ASSERT_EQ(Fscview(c.Template, pdf).ExitCode, 0) << c.Template.toStdString();
        // The text export made with "-exportseparatepages" serves as the reference for which words
        // the PDF must contain and in what order.
        ASSERT_EQ(Fscview(c.Template, text, {"-exportseparatepages"}).ExitCode, 0);
        const ProcessResult extracted = Start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_EQ(extracted.ExitCode, 0) << extracted.Err.toStdString();
        EXPECT_EQ(Words(extracted.Out), Words(ReadFile(text))) << c.Template.toStdString();

        const ProcessResult info = Start("pdfinfo", {pdf});
        EXPECT_EQ(InfoField(info.Out, "Pages"), QString::number(c.Pages));
        EXPECT_EQ(InfoField(info.Out, "Page size"), QStringLiteral("595 x 842 pts (A4)"));
        EXPECT_EQ(InfoField(info.Out, "Title"), QString::fromUtf8(c.Title));
        EXPECT_EQ(InfoField(info.Out, "Author"), QString::fromUtf8(c.Author));

        // Every font embedded as a subset: rows after the two header lines.
        const ProcessResult fonts = Start("pdffonts", {pdf});
        const QStringList rows = QString::fromUtf8(fonts.Out).split('\n', Qt::SkipEmptyParts);
        ASSERT_GT(rows.size(), 2) << "the PDF has fonts";
        // In each pdffonts row, the name must start with six capital letters and '+'. The row must
        // then show "yes yes" in the emb and sub columns, any value in the uni column, and an
        // object number.
        for (const QString &row : rows.mid(2)) {
            EXPECT_TRUE(row.contains(QRegularExpression("^[A-Z]{6}\\+"))) << row.toStdString();
            EXPECT_TRUE(row.contains(QRegularExpression("\\byes\\s+yes\\s+(yes|no)\\s+\\d+")))
                << "embedded subset: " << row.toStdString();
        }
    }
}

// Counts pixels whose grey value is below 128, so anti-aliased edges count only when they are
// mostly dark.
int64_t InkPixels(const QImage &image)
{
    int64_t ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST_F(ExportRuns, PdfPageRasterisedMatchesThePngExportOfThePage)
{
    for (const QString &report : {Examples + "sales.dtt", Metafiles + "metafiles.dtt"}) {
        ASSERT_EQ(Fscview(report, Out("page.pdf")).ExitCode, 0);
        ASSERT_EQ(Fscview(report, Out("page.png"), {"-exportpageend=1"}).ExitCode, 0);
        // Renders only page 1 at 96 dpi. With "-singlefile", pdftoppm writes "poppler.png" without
        // a page-number suffix, and the PNG export is likewise limited to page 1 by
        // "-exportpageend=1".
        ASSERT_EQ(Start("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile",
                                     Out("page.pdf"), Out("poppler")})
                      .ExitCode,
                  0);
        const QImage ours = QImage(Out("page.png")).convertToFormat(QImage::Format_RGB32);
        const QImage poppler = QImage(Out("poppler.png")).convertToFormat(QImage::Format_RGB32);
        // The sizes must match exactly before `DifferingShare` is called. The share it reports
        // must stay below 1 %, and the 500-pixel ink floor stops two blank pages from passing.
        ASSERT_EQ(ours.size(), poppler.size());
        EXPECT_GT(InkPixels(ours), 500) << "the page shows something";
        EXPECT_LT(DifferingShare(ours, poppler), 0.01) << report.toStdString();
    }
}

TEST_F(ExportRuns, EnhancedMetafileOpensInLibreOffice)
{
    const QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/install-deps installs it)";
    ASSERT_EQ(Fscview(Examples + "sales.dtt", Out("page.emf")).ExitCode, 0);
    ASSERT_EQ(Fscview(Examples + "sales.dtt", Out("page.png")).ExitCode, 0);
    // Gives LibreOffice its own user profile inside the work directory as a file URL, so the
    // conversion does not use the profile of whoever runs the tests.
    const QString profile = QUrl::fromLocalFile(Work.filePath("office-profile")).toString();
    const ProcessResult convert =
        Start(office, {"-env:UserInstallation=" + profile, "--headless", "--convert-to", "png",
                       "--outdir", Work.filePath("office"), Out("page.emf")});
    ASSERT_EQ(convert.ExitCode, 0) << convert.Err.toStdString();
    const QImage ours = QImage(Out("page.png")).convertToFormat(QImage::Format_RGB32);
    // The converted picture is stretched to the size of the PNG export before counting ink, so the
    // two ink counts cover the same number of pixels.
    const QImage office_ =
        QImage(Work.filePath("office/page.png"))
            .convertToFormat(QImage::Format_RGB32)
            .scaled(ours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(office_.isNull()) << "LibreOffice wrote no picture";
    // LibreOffice lays the picture on its own page, a little smaller: the
    // same page shows when about as much of it is ink.
    const double ink = double(InkPixels(office_)) / double(InkPixels(ours));
    EXPECT_GT(ink, 0.6) << "the page shows in LibreOffice";
    EXPECT_LT(ink, 1.4);
}

// Counts pixels within 39 of the given colour in each of red, green and blue. The tolerance lets
// pixels blended at shape edges or by scaling still count.
int CountNear(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) < 40 &&
                 std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 40;
        }
    return n;
}

// The HTML export takes every object with its look: the sample's logo and
// the rule under its title become picture files the page refers to.
TEST_F(ExportRuns, HtmlRefersToAPictureFileForEveryPicture)
{
    ASSERT_EQ(Fscview(Examples + "sales.dtt", Out("sales.htm")).ExitCode, 0);
    const QString page = QString::fromUtf8(ReadFile(Out("sales.htm")));
    const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    // Collects the src attribute of every img tag, matching the tag name regardless of case. The
    // paths are relative, so each one is opened inside the output directory.
    for (const auto &match : image.globalMatch(page))
        files << match.captured(1);
    ASSERT_EQ(files.size(), 2) << page.toStdString();
    for (const QString &file : files)
        EXPECT_FALSE(QImage(Output.filePath(file)).isNull()) << file.toStdString();
}

TEST_F(ExportRuns, TemplateMetafilePicturesShowInThePngExport)
{
    ASSERT_EQ(Fscview(Metafiles + "metafiles.dtt", Out("pictures.png")).ExitCode, 0);
    const QImage page(Out("pictures.png"));
    ASSERT_FALSE(page.isNull());
    // Each picture is stretched over 30 x 20 mm (113 x 76 pixels), most of
    // it the rectangle's colour, the ellipse inside.
    struct Case
    {
        const char *What;
        QRgb Colour;
        int AtLeast;
    };
    // A 113 by 76 picture has 8588 pixels, so the 4000 floor asks for roughly half of each
    // rectangle's area in its colour. The 800 floor asks for a smaller share of yellow from the
    // ellipse.
    const Case cases[] = {
        {"WMF rectangle", qRgb(0, 160, 0), 4000},
        {"WMF ellipse", qRgb(255, 255, 0), 800},
        {"EMF rectangle", qRgb(0, 0, 200), 4000},
    };
    for (const Case &c : cases)
        EXPECT_GT(CountNear(page, c.Colour), c.AtLeast) << c.What;
}

TEST_F(ExportRuns, RangesBeyondTheSizeLimitFailForJpegAndStreamForPng)
{
    // The JPEG export of the sixty pages as one picture must fail with exit code 1, print the size
    // message on stderr and leave no file behind.
    const ProcessResult jpeg = Fscview(E2e + "sixty.dtt", Out("all.jpg"));
    EXPECT_EQ(jpeg.ExitCode, 1);
    EXPECT_TRUE(jpeg.Err.contains("too large for JPEG export")) << jpeg.Err.toStdString();
    EXPECT_FALSE(QFile::exists(Out("all.jpg")));

    const ProcessResult png = Fscview(E2e + "sixty.dtt", Out("all.png"), {"-exportseparatepages"});
    EXPECT_EQ(png.ExitCode, 0) << png.Err.toStdString();
    // `QImageReader::size` reads the dimensions from the file header without decoding the very
    // tall image. The width, 794, and each page height, 1123, match A4 at 96 dpi. The expected
    // height is sixty pages plus 59 pixels, one for each join between consecutive pages.
    const QSize size = QImageReader(Out("all.png")).size();
    EXPECT_EQ(size.height(), 60 * 1123 + 59);
    EXPECT_EQ(size.width(), 794);
}

} // namespace
