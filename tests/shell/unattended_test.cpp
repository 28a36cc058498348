// What an unattended run does once the report is formatted: the export kind,
// the page range, and the order of printing, export and closing.

#include "platform/errors.h"
#include "shell/unattended.h"
#include "shell_fakes.h"

#include <gtest/gtest.h>

namespace {

// An exact upper-case format name decides first. Failing that, the file name's extension decides,
// ignoring case, and anything else exports as text.
TEST(ExportKindTest, FormatNameFirstThenExtension)
{
    struct Case
    {
        QString Format;
        QString FileName;
        int Kind;
    };
    const Case cases[] = {
        {"HTM", "out.txt", ExportType::Html},
        {"HTML", "", ExportType::Html},
        {"XLS", "out", ExportType::Spreadsheet},
        {"EXCEL", "out.html", ExportType::Spreadsheet},
        {"STT", "out", ExportType::Static},
        {"STATIC", "out", ExportType::Static},
        {"BMP", "out", ExportType::Bmp},
        {"BITMAP", "out", ExportType::Bmp},
        {"JPG", "out", ExportType::Jpeg},
        {"JPEG", "out", ExportType::Jpeg},
        {"EMF", "out", ExportType::Emf},
        {"METAFILE", "out", ExportType::Emf},
        {"TXT", "out.html", ExportType::Text},
        {"TEXT", "out.xls", ExportType::Text},
        // Format names match with case only; otherwise the extension decides.
        {"html", "out.txt", ExportType::Text},
        {"html", "out.HTM", ExportType::Html},
        {"Xls", "out.xlsx", ExportType::Workbook},
        {"", "out.xlsx", ExportType::Workbook},
        {"XLSX", "out.xls", ExportType::Workbook},
        {"", "out.Html", ExportType::Html},
        {"", "out.XLS", ExportType::Spreadsheet},
        {"", "out.stt", ExportType::Static},
        {"", "OUT.STT", ExportType::Static},
        {"", "out.bmp", ExportType::Bmp},
        {"", "out.dib", ExportType::Bmp},
        {"", "out.jpg", ExportType::Jpeg},
        {"", "out.JPEG", ExportType::Jpeg},
        {"", "out.emf", ExportType::Emf},
        {"", "out.wmf", ExportType::Emf},
        // Pictures the window offers but the command line does not.
        {"", "out.png", ExportType::Text},
        {"", "out.gif", ExportType::Text},
        {"PNG", "out.png", ExportType::Text},
        {"", "out", ExportType::Text},
        {"", "/tmp/site.html/out", ExportType::Text},
        {"", "out.html.txt", ExportType::Text},
    };
    // Only the last part of the path counts, and only its final suffix. "/tmp/site.html/out" has
    // no extension and "out.html.txt" ends in .txt, so both give Text.
    for (const Case &c : cases)
        EXPECT_EQ(ExportKindFor(c.Format, c.FileName), c.Kind)
            << c.Format.toStdString() << " " << c.FileName.toStdString();
}

// An end of -1 means the page count. The start is not limited to the page count, and an end before
// the start gives the start page, so 5 to 3 becomes 5 to 5.
TEST(ExportPageRangeTest, EndPage)
{
    struct Case
    {
        int Start, End, PageCount, ResolvedEnd;
    };
    const Case cases[] = {
        {1, -1, 7, 7}, // the last page
        {5, -1, 3, 3}, // the start is not limited to the page count
        {5, 3, 9, 5},  // an end before the start exports the start page only
        {2, 4, 3, 4},  {1, 1, 3, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResolvedExportPageEnd(c.Start, c.End, c.PageCount), c.ResolvedEnd)
            << c.Start << " " << c.End << " " << c.PageCount;
}

// Each test begins inside an unattended run with printer name P1, so ExpectRunCleared can see the
// name being cleared.
class UnattendedActionsTest : public ::testing::Test
{
protected:
    UnattendedActionsTest()
    {
        State.UnattendedRun = true;
        Options.PrinterName = "P1";
    }

    // After a run that did work, whether it ended well or with an error, the unattended flag, both
    // requests and the printer name must be cleared.
    void ExpectRunCleared() const
    {
        EXPECT_FALSE(State.UnattendedRun);
        EXPECT_FALSE(Options.PrintRequested);
        EXPECT_FALSE(Options.ExportRequested);
        EXPECT_TRUE(Options.PrinterName.isEmpty());
    }

    ProcessState State;
    // Options refers to the state's own options, so changes here are what RunUnattendedActions
    // sees.
    TCommandLineOptions &Options = State.CommandLineOptions;
    FakeSession Session{State};
};

TEST_F(UnattendedActionsTest, PrintsBeforeExportingWithTheCommandLineValues)
{
    Options.PrintRequested = true;
    Options.Pages = "1-2";
    Options.Copies = 3;
    Options.Collate = true;
    Options.ExportRequested = true;
    Options.ExportFileName = "/out/r.xls";
    Options.Export.ExportSeparatePages = true;
    Options.Export.ExportEmail = true;
    Options.Export.ExportPageStart = 2;
    Options.Export.ExportHorzCellDiff = 5;
    Options.Export.ExportTextSeparator = ';';
    Options.Export.ExportLineSeparator = "\n";
    Options.Export.ExportEncoding = "UTF-8";
    // Six pages turn the export end of -1 into 6, which gives range=2-6.
    Session.PageCount = 6;

    RunUnattendedActions(State, Session);

    // The printer options are applied first, then the print, then the export. The .xls name gives
    // kind 2, the vertical cell step keeps its 8, and sep=59 is the code of ';'.
    EXPECT_EQ(Session.Calls,
              (QStringList{"apply printer options", "print pages=1-2 copies=3 collate=1 stretch=0",
                           "export /out/r.xls kind=2 files=0 pages=1 gray=0 email=1 range=2-6 "
                           "cells=5x8 sep=59 eol=LF enc=UTF-8"}));
    ExpectRunCleared();
}

TEST_F(UnattendedActionsTest, ExportAloneStillAppliesThePrinterOptions)
{
    Options.ExportRequested = true;
    // The .png name is not a command-line picture type, so it exports as text (kind 0). The range
    // 5 to 3 becomes 5-5, and the untouched fields show the defaults: cells 12x8, tab (9), CRLF
    // and no encoding.
    Options.ExportFileName = "r.png";
    Options.Export.ExportPageStart = 5;
    Options.Export.ExportPageEnd = 3;
    // Printer options are applied even though nothing is printed.
    RunUnattendedActions(State, Session);
    EXPECT_EQ(Session.Calls,
              (QStringList{"apply printer options",
                           "export r.png kind=0 files=0 pages=0 gray=0 email=0 range=5-5 "
                           "cells=12x8 sep=9 eol=CRLF enc="}));
}

TEST_F(UnattendedActionsTest, CloseWhenDoneClosesAfterTheWork)
{
    Options.PrintRequested = true;
    Options.CloseWhenDone = true;
    RunUnattendedActions(State, Session);
    // The window closes only after the print, and ClosingAfterRun is set.
    EXPECT_EQ(Session.Calls.last(), "close window");
    EXPECT_TRUE(State.ClosingAfterRun);
    ExpectRunCleared();
}

// CloseWhenDone alone asks for no work, so nothing is called and the run state, including the
// printer name, stays as it was.
TEST_F(UnattendedActionsTest, NothingRequestedDoesNothing)
{
    Options.CloseWhenDone = true;
    RunUnattendedActions(State, Session);
    EXPECT_TRUE(Session.Calls.isEmpty());
    EXPECT_FALSE(State.ClosingAfterRun);
    EXPECT_TRUE(State.UnattendedRun);
    EXPECT_EQ(Options.PrinterName, "P1");
}

TEST_F(UnattendedActionsTest, NothingHappensOutsideAnUnattendedRun)
{
    // Outside an unattended run the requests are left alone and stay set for later.
    State.UnattendedRun = false;
    Options.PrintRequested = true;
    RunUnattendedActions(State, Session);
    EXPECT_TRUE(Session.Calls.isEmpty());
    EXPECT_TRUE(Options.PrintRequested);
}

TEST_F(UnattendedActionsTest, FailedPrintStopsTheRunAndClearsIt)
{
    Options.PrintRequested = true;
    Options.ExportRequested = true;
    Options.CloseWhenDone = true;
    // The print failure propagates out of RunUnattendedActions. Only the options and the print
    // were recorded, RunFailed is set, the close is skipped and the run is still cleared.
    Session.OnPrint = [] { throw FscError("printer on fire"); };

    EXPECT_THROW(RunUnattendedActions(State, Session), FscError);
    EXPECT_EQ(Session.Calls.size(), 2) << "no export after a failed print";
    EXPECT_FALSE(State.ClosingAfterRun) << "closing is not carried out after an error";
    EXPECT_TRUE(State.RunFailed);
    ExpectRunCleared();
}

TEST_F(UnattendedActionsTest, FailedExportClearsTheRun)
{
    Options.ExportRequested = true;
    // An export failure also propagates, sets RunFailed and clears the run.
    Session.OnExport = [] { throw FscError("disk full"); };
    EXPECT_THROW(RunUnattendedActions(State, Session), FscError);
    EXPECT_TRUE(State.RunFailed);
    ExpectRunCleared();
}

} // namespace
