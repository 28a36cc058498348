// Exports written on a second thread while the report is formatted: whether
// the pages written early are kept, continued from or dropped, the file must
// be the one the export after formatting writes from the complete store.
#include "export/export_document.h"
#include "export/export_while_formatting.h"
#include "model/printables.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "support/small_tmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A workbook carries the time it was made: its sheet and strings are compared.
QByteArray Content(const QString &path)
{
    if (!path.endsWith(QLatin1String(".xlsx")))
        return FileBytes(path);
    QByteArray parts;
    for (const char *part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
        QProcess unzip;
        unzip.start("unzip", {"-p", path, QString::fromLatin1(part)});
        unzip.waitForFinished(30000);
        parts += unzip.readAllStandardOutput();
    }
    return parts;
}

QStringList Records(int count, const QString &prefix = QStringLiteral("Name"))
{
    QStringList records;
    for (int i = 1; i <= count; ++i)
        records << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return records;
}

class ExportWhileFormattingTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ScreenMetrics::OverrideScreenDpi(96, 96);
        NewReport();
    }
    void TearDown() override
    {
        report->Unload();
        ScreenMetrics::OverrideScreenDpi(0, 0);
    }

    // A list of names at the left and a fixed text beside it.
    void NewReport()
    {
        if (report)
            report->Unload();
        report = std::make_unique<TROZedazi>();
        report->SetDataSourceType(dstList);
        report->SetTopMarginMM(10);
        report->SetBottomMarginMM(10);
        for (int i = 0; i < BandCount; ++i) {
            report->Bands(i)->SetVisible(i == biData);
            report->Bands(i)->SetHeightMM(5);
        }
        auto *item = CreatePrintable<TKZDBText>(report->DataBand());
        item->SetText(QStringLiteral("ListItem"));
        Place(*item, 0);
        Label(biData, QStringLiteral("fixed"), 60);
    }

    static void Place(TKZPrintable &object, float leftMM)
    {
        object.SetLeftMM(leftMM);
        object.SetHeightMM(4);
        object.SetWidthMM(50);
    }
    TKZLabel *Label(int band, const QString &text, float leftMM)
    {
        report->Bands(band)->SetVisible(true);
        auto *label = CreatePrintable<TKZExpression>(report->Bands(band));
        label->SetText(text);
        Place(*label, leftMM);
        return label;
    }

    struct Result
    {
        bool Formatted = false;
        ExportWhileFormatting::Outcome Outcome;
        QByteArray Alongside;
        QByteArray Serial;
        QString Error;
        QString SerialError;
    };

    // Formats with the export alongside and finishes it; then exports the
    // complete store the usual way, for comparison.
    Result Export(const QString &file, int type, const QStringList &records,
                  const ExportOptions &options = {})
    {
        Result result;
        {
            ExportWhileFormatting alongside(file, type, options);
            report->OnBeforePreview = [&](TROZedazi &r, bool &) { alongside.Attach(r); };
            report->DataList = records;
            result.Formatted = report->FormatPages(100, nullptr, nullptr, nullptr);
            report->OnBeforePreview = nullptr;
            if (!result.Formatted)
                return result;
            try {
                alongside.Finish(*report);
            } catch (const FscError &error) {
                result.Error = error.message();
            }
            result.Outcome = alongside.LastOutcome();
        }
        result.Alongside = Content(file);
        QFile::remove(file);
        try {
            ExportDocument(*report, file, type, options);
        } catch (const FscError &error) {
            result.SerialError = error.message();
        }
        result.Serial = Content(file);
        return result;
    }

    QString Out(const QString &name) const { return output.filePath(name); }

    std::unique_ptr<TROZedazi> report;
    QTemporaryDir output;
};

// The usual case: every page is written alongside and kept; a short
// workbook is written again, as its strings are shared only then.
TEST_F(ExportWhileFormattingTest, PagesWrittenAlongsideAreKeptOrWrittenAgain)
{
    struct Case
    {
        const char *File;
        int Type;
        int RecordsPerPage;
        bool Kept;
    };
    const Case cases[] = {
        {"list.txt", ExportType::Text, 0, true},
        {"list.xls", ExportType::Spreadsheet, 0, true},
        {"short.xlsx", ExportType::Workbook, 0, false},
        {"long.xlsx", ExportType::Workbook, 1, true},
        {"long-by-name.xlsx", ExportType::Spreadsheet, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        report->SetRecordsPerPage(c.RecordsPerPage);
        const int records = c.RecordsPerPage > 0 ? 120 : 300;
        const Result r = Export(Out(c.File), c.Type, Records(records));
        ASSERT_TRUE(r.Formatted);
        EXPECT_EQ(r.Error, QString());
        ASSERT_GT(report->PageCount, 3);
        EXPECT_EQ(r.Outcome.PagesWritten, report->PageCount);
        EXPECT_EQ(r.Outcome.Kept, c.Kept);
        ASSERT_FALSE(r.Serial.isEmpty());
        EXPECT_EQ(r.Alongside, r.Serial);
    }
}

// The column grid comes from the left edges of the whole report: a last
// band with an edge of its own changes it, and what was written early goes.
TEST_F(ExportWhileFormattingTest, ALeftEdgeOfTheLastBandDropsWhatWasWrittenEarly)
{
    Label(biTotals, QStringLiteral("total"), 30);
    const Result r = Export(Out("list.txt"), ExportType::Text, Records(300));
    ASSERT_TRUE(r.Formatted);
    EXPECT_GT(r.Outcome.PagesWritten, 0);
    EXPECT_FALSE(r.Outcome.Kept);
    EXPECT_TRUE(r.Serial.contains("\ttotal")) << "the new column lies between the two";
    EXPECT_EQ(r.Alongside, r.Serial);
}

// A text showing the page count is filled in once the last page is known:
// its page and those after it are written from the complete store. Texts
// the export leaves out (page footers) hold nothing back.
TEST_F(ExportWhileFormattingTest, PagesShowingThePageCountWaitForTheEnd)
{
    struct Case
    {
        const char *Name;
        int Band;
        const char *Text;
        bool SeparatePages;
        int PagesWrittenEarly; // -1: all
    };
    const Case cases[] = {
        {"footer left out", biPageFooter, "Page <<<PAGENUMBER>>> of <<<PAGECOUNT>>>", false, -1},
        {"footer exported", biPageFooter, "Page <<<PAGENUMBER>>> of <<<PAGECOUNT>>>", true, 0},
        // The first group ends on page 3.
        {"from page 3 on", biGroupTotals, "of <<<PAGECOUNT>>>", false, 2},
        // Filled in before the last page was handed over.
        {"on the last page", biTotals, "of <<<PAGECOUNT>>>", false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NewReport();
        Label(c.Band, QString::fromLatin1(c.Text), 0);
        ExportOptions options;
        options.ExportSeparatePages = c.SeparatePages;
        report->SetGroupExpression("SUBSTR(FIELDVAL('ListItem'), 1, 1)");
        const Result r = Export(Out("count.txt"), ExportType::Text,
                                Records(150, "a") + Records(150, "b"), options);
        ASSERT_TRUE(r.Formatted);
        ASSERT_GT(report->PageCount, 3);
        EXPECT_EQ(r.Outcome.PagesWritten,
                  c.PagesWrittenEarly < 0 ? report->PageCount : c.PagesWrittenEarly);
        EXPECT_TRUE(r.Outcome.Kept);
        EXPECT_EQ(r.Alongside, r.Serial);
        EXPECT_TRUE(r.Serial.contains(QByteArray::number(report->PageCount)));
    }
}

TEST_F(ExportWhileFormattingTest, AStoppedFormattingLeavesNoFile)
{
    report->OnAfterFormatPage = [](TROZedazi &, int page, bool &needAbort) {
        needAbort = page == 4;
    };
    for (const char *name : {"stopped.txt", "stopped.xls", "stopped.xlsx"}) {
        SCOPED_TRACE(name);
        const int type = QString(name).endsWith("xlsx")  ? ExportType::Workbook
                         : QString(name).endsWith("xls") ? ExportType::Spreadsheet
                                                         : ExportType::Text;
        const Result r = Export(Out(name), type, Records(300));
        EXPECT_FALSE(r.Formatted);
        EXPECT_EQ(QDir(output.path()).entryList(QDir::Files | QDir::Hidden), QStringList())
            << "neither the file nor a part of it";
    }
}

// The second thread meets the full disk; the export after formatting runs
// again and the user learns it from there, and nothing stays on the disk.
TEST_F(ExportWhileFormattingTest, AFullDiskOnTheSecondThreadFailsTheExportAsUsual)
{
    SmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a tmpfs here";
    const QString target = disk.FilePath("list.txt");
    const Result r = Export(target, ExportType::Text, Records(4000));
    ASSERT_TRUE(r.Formatted);
    EXPECT_GT(r.Outcome.PagesWritten, 0);
    EXPECT_FALSE(r.Outcome.Kept);
    EXPECT_TRUE(r.Error.startsWith("Cannot write file \"" + target + "\". No space left on device"))
        << r.Error.toStdString();
    EXPECT_EQ(r.Error, r.SerialError);
    EXPECT_EQ(disk.Files(), QStringList());
}

} // namespace
