// Every template we ship or keep as a fixture loads cleanly and survives a
// save and reload in both forms with the same stored properties and objects.
#include "model/printables.h"
#include "model/trozedazi.h"
#include "printers.h"
#include "template_helpers.h"
#include "templates/ansicodec.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Collects the .dtt files directly inside the shipped examples folder and the fixture templates
// folder; QDir::Files leaves subfolders out, so nested templates are not searched. Each entry is a
// full path built by filePath, which is the form the round-trip test later compares with
// TemplateFileName.
QStringList AllSampleTemplates()
{
    QStringList paths;
    const QStringList folders = {QStringLiteral(FSC_SOURCE_DIR "/examples"),
                                 QStringLiteral(TEST_DATA_DIR "/templates")};
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.dtt")}, QDir::Files))
            paths << dir.filePath(name);
    }
    return paths;
}

// Adds the report-level objects to those of each of the BandCount bands, so the total is the same
// wherever an object sits.
int ObjectCount(const TROZedazi &report)
{
    int count = report.Objects().Count();
    for (int i = 0; i < BandCount; ++i)
        count += report.Bands(i)->Objects().Count();
    return count;
}

// Checks the sample list itself: at least nine templates across both folders, with the shipped
// sales example among them, so a wrong folder setting cannot let the round-trip test pass over an
// empty list.
TEST(TemplateSamples, ThereAreSamplesOfEveryKind)
{
    const QStringList paths = AllSampleTemplates();
    EXPECT_GE(paths.size(), 9);
    EXPECT_TRUE(paths.contains(QStringLiteral(FSC_SOURCE_DIR "/examples/sales.dtt")));
}

// Each sample is loaded, saved as text and reloaded, then the same report is saved as binary and
// reloaded. Every reload goes into a fresh report, so anything a save leaves out shows up as a
// difference.
TEST(TemplateSamples, LoadWithoutErrorsAndRoundTripInBothForms)
{
    for (const QString &path : AllSampleTemplates()) {
        SCOPED_TRACE(path.toStdString());
        TemplateFiles files;
        TROZedazi report;
        const QStringList errors = LoadInto(report, path);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(report.Modified());
        EXPECT_EQ(report.TemplateFileName, path);
        // Counted once before any save, so both reloads are compared with the original file rather
        // than with each other.
        const int objects = ObjectCount(report);

        report.SetFormat(QStringLiteral("Text"));
        const QString textPath = files.path(QStringLiteral("copy.dtt"));
        // The copy goes into the temporary folder held by files; saving clears the modified flag
        // and stamps EngineOwnVersion, whatever version the sample was written with.
        report.SaveTemplate(textPath);
        EXPECT_FALSE(report.Modified());
        EXPECT_EQ(report.EngineVersion(), EngineOwnVersion);
        // The bytes on disk must be exactly this text run through TemplateAnsi::Encode, so the
        // writer adds, drops or re-encodes nothing.
        const QString savedText = report.GetAsText();
        QFile written(textPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), TemplateAnsi::Encode(savedText));

        TROZedazi fromText;
        EXPECT_TRUE(LoadInto(fromText, textPath).isEmpty());
        EXPECT_EQ(fromText.GetAsText(), savedText);
        EXPECT_EQ(ObjectCount(fromText), objects);

        // The same report, now switched to binary, is saved again; the binary reload must keep its
        // format and turn back into the same text as the report it came from.
        report.SetFormat(QStringLiteral("Binary"));
        const QString binaryPath = files.path(QStringLiteral("copy-binary.dtt"));
        report.SaveTemplate(binaryPath);
        TROZedazi fromBinary;
        EXPECT_TRUE(LoadInto(fromBinary, binaryPath).isEmpty());
        EXPECT_EQ(fromBinary.Format(), QStringLiteral("Binary"));
        EXPECT_EQ(fromBinary.GetAsText(), report.GetAsText());
        EXPECT_EQ(ObjectCount(fromBinary), objects);
    }
}

TEST(TemplateSamples, SalesReportIsAGroupedTextFileReport)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, QStringLiteral(FSC_SOURCE_DIR "/examples/sales.dtt")).isEmpty());
    EXPECT_EQ(report.DataSourceType(), dstTextFile);
    EXPECT_EQ(report.DBName(), QStringLiteral("sales.txt"));
    EXPECT_FALSE(report.GroupExpression().isEmpty());
    EXPECT_TRUE(report.GroupHeaderBand()->Visible());
    EXPECT_TRUE(report.GroupTotalsBand()->Visible());
    EXPECT_FALSE(report.PageHeaderBand()->Visible());
    ASSERT_EQ(report.GroupTotalsBand()->Objects().Count(), 2);
    // Index 1 is the second of exactly the two objects the ASSERT_EQ above allows, so At(1) stays
    // in range; the SUM text and CalcType must load unchanged.
    auto *quarterTotal = dynamic_cast<TKZExpression *>(report.GroupTotalsBand()->Objects().At(1));
    ASSERT_NE(quarterTotal, nullptr);
    EXPECT_EQ(quarterTotal->Text(), QStringLiteral("SUM(ListItem)"));
    EXPECT_EQ(quarterTotal->CalcType(), 2);
    auto *pages = dynamic_cast<TKZExpression *>(report.PageFooterBand()->Objects().At(0));
    ASSERT_NE(pages, nullptr);
    // The page placeholders stay literal in the loaded text; they are not filled in at load time.
    EXPECT_EQ(pages->Text(), QStringLiteral("Page <<<PAGENUMBER>>> of <<<PAGECOUNT>>>"));
    EXPECT_FLOAT_EQ(report.LeftMarginMM(), 20.0f);
    // The template names sales.txt as its data, so that file must ship beside it in the examples
    // folder.
    QFile data(QStringLiteral(FSC_SOURCE_DIR "/examples/sales.txt"));
    EXPECT_TRUE(data.exists());
}

TEST(TemplateSamples, GroupedReportCarriesParametersAndLongStrings)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/grouped_totals.dtt")).isEmpty());
    // DSName holds the whole SQL query, and its :FromDate placeholder matches the first
    // parameter's name.
    EXPECT_TRUE(report.DSName().startsWith(QLatin1String("SELECT Region")));
    EXPECT_TRUE(report.DSName().contains(QLatin1String("WHERE OrderDate >= :FromDate")));
    ASSERT_EQ(report.Parameters().Count(), 2);
    const TkzParam *from = report.Parameters()[0];
    EXPECT_EQ(from->Name(), QStringLiteral("FromDate"));
    EXPECT_EQ(from->DataType(), 9);
    EXPECT_EQ(from->Value(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(from->PromptText(), QStringLiteral("Orders from"));
    const TkzParam *region = report.Parameters()[1];
    EXPECT_EQ(region->DataType(), 1);
    // The second parameter is null, yet its stored value is the text "0", so the null state is
    // kept apart from the value.
    EXPECT_TRUE(region->IsNull());
    EXPECT_FALSE(region->ValuePrompt());
    EXPECT_EQ(region->Value(), QStringLiteral("0"));
    auto *amount = dynamic_cast<TKZDBText *>(report.DataBand()->Objects().At(1));
    ASSERT_NE(amount, nullptr);
    // The OnPrint script must keep its CRLF line ends and its final line break exactly as stored.
    EXPECT_EQ(amount->OnPrint(),
              QStringLiteral("IF FIELDVAL(Amount) < 0 THEN\r\n  FONTCOLOR := '#FF0000';\r\n"));
    EXPECT_EQ(report.DataBand()->HighlightBackgroundColor(), QStringLiteral("#FFFFC0"));
}

TEST(TemplateSamples, PictureTemplateHoldsEveryObjectClass)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/pictures_shapes.dtt")).isEmpty());
    // Class names are gathered from the report level and every band, because an object of each of
    // the thirteen classes may sit anywhere.
    QStringList classes;
    for (const auto &object : report.Objects())
        classes << object->ClassName();
    for (int i = 0; i < BandCount; ++i) {
        for (const auto &object : report.Bands(i)->Objects())
            classes << object->ClassName();
    }
    for (const char *name : {"TKZShape", "TKZImage", "TKZCheckbox", "TKZFileImage", "TKZFileIcon",
                             "TKZDBImage", "TKZFileText", "TKZBarcode", "TKZDBBarcode", "TKZChart",
                             "TKZDBChart", "TKZRichText", "TKZDBRichText"})
        EXPECT_TRUE(classes.contains(QLatin1String(name))) << name;
    auto *logo = dynamic_cast<TKZImage *>(report.ReportTitleBand()->Objects().At(0));
    ASSERT_NE(logo, nullptr);
    // The title's first object is a 3 by 2 bitmap; (0, 0) and (2, 1) are its first and last
    // pixels, so a wrong size or shifted pixel data shows up.
    ASSERT_EQ(logo->Bitmap().size(), QSize(3, 2));
    EXPECT_EQ(logo->Bitmap().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(logo->Bitmap().pixelColor(2, 1), QColor(128, 128, 128));
    EXPECT_EQ(logo->ImageType(), itBitmap);
    // Paths written on Windows keep their backslashes; resolving them is the data source's job.
    EXPECT_EQ(report.DBName(), QStringLiteral("..\\data\\pictures"));
}

TEST(TemplateSamples, PageLevelObjectsComeBeforeTheFirstBand)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/plain_list.dtt")).isEmpty());
    // Exactly one object sits at report level and is marked page level, while the data objects
    // stay in the data band.
    ASSERT_EQ(report.Objects().Count(), 1);
    EXPECT_EQ(report.Objects().At(0)->Name(), QStringLiteral("PageLabel"));
    EXPECT_TRUE(report.Objects().At(0)->IsPageLevel());
    EXPECT_EQ(report.DataBand()->Objects().Count(), 2);
    EXPECT_FALSE(report.ColumnHeaderBand()->Visible());
}

TEST(TemplateSamples, MultiColumnSettingsLoad)
{
    TROZedazi report;
    ASSERT_TRUE(LoadInto(report, TemplateFixture("templates/multi_column.dtt")).isEmpty());
    // The fractional values 4.25 and 30.75 check that millimetre settings load without being
    // rounded.
    EXPECT_EQ(report.Columns(), 3);
    EXPECT_FLOAT_EQ(report.ColumnSpaceMM(), 4.25f);
    EXPECT_TRUE(report.Landscape());
    EXPECT_FALSE(report.ClearMargins());
    EXPECT_EQ(report.RecordsPerPage(), 30);
    EXPECT_EQ(report.FontCharset(), 0);
    EXPECT_EQ(report.PaperSourceName(), QStringLiteral("Tray 2"));
    EXPECT_FLOAT_EQ(report.DataBand()->HeightMM(), 30.75f);
}

} // namespace

// Values that a fresh report or band does not have must survive a save, even
// when they are zero or empty: the reader starts from a fresh report.
TEST(TemplateSamples, ZeroMarginsEmptyTitleAndFlatBandsSurviveSaving)
{
    // Both formats run in one loop; each pass gets its own TemplateFiles and a fresh report, so
    // nothing carries over from the text pass to the binary one.
    for (const QString &format : {QStringLiteral("Text"), QStringLiteral("Binary")}) {
        SCOPED_TRACE(format.toStdString());
        TemplateFiles files;
        TROZedazi report;
        report.SetLeftMarginMM(0);
        report.SetTopMarginMM(0);
        report.SetDocTitle(QString());
        report.PageFooterBand()->SetHeightMM(0);
        report.SetFormat(format);
        const QString path = files.path(QStringLiteral("flat.dtt"));
        report.SaveTemplate(path);

        TROZedazi reloaded;
        EXPECT_TRUE(LoadInto(reloaded, path).isEmpty());
        EXPECT_FLOAT_EQ(reloaded.LeftMarginMM(), 0.0f);
        EXPECT_FLOAT_EQ(reloaded.TopMarginMM(), 0.0f);
        // The right margin is never set here, so 14 is what an untouched report carries through a
        // save and reload beside the zeroed margins.
        EXPECT_FLOAT_EQ(reloaded.RightMarginMM(), 14.0f);
        EXPECT_EQ(reloaded.DocTitle(), QString());
        EXPECT_FLOAT_EQ(reloaded.PageFooterBand()->HeightMM(), 0.0f);
    }
}
