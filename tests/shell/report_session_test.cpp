// The report session without a window: elapsed time, Esc during formatting,
// and the static password check of an unattended run.
#include "model/trozedazi.h"
#include "shell/process_state.h"
#include "shell/report_session.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Fixtures = QStringLiteral(TEST_DATA_DIR "/e2e/");

// Whole seconds round half to even: 1500 ms is 1.5 s and becomes 2, and 2500 ms is 2.5 s and also
// becomes 2. 3599600 ms is 3599.6 s, which rounds to 3600 s, shown as 1:00:00. Hours have no
// leading zero, so 36061000 ms gives 10:01:01.
TEST(ReportSession, ElapsedTimeIsWholeSecondsRoundedHalfToEven)
{
    struct Case
    {
        int64_t Milliseconds;
        const char *Expected;
    };
    const Case cases[] = {{0, "0:00:00"},    {187000, "0:03:07"},  {1500, "0:00:02"},
                          {2500, "0:00:02"}, {3599600, "1:00:00"}, {36061000, "10:01:01"}};
    for (const Case &c : cases)
        EXPECT_EQ(ReportSession::ElapsedTimeText(c.Milliseconds), c.Expected) << c.Milliseconds;
}

TEST(ReportSession, EscDuringFormattingClosesTheReportAndEndsTheRun)
{
    ProcessState state;
    state.CurrentFileName = Fixtures + "pages.dtt";
    state.UnattendedRun = true;
    TROZedazi report;
    ReportSession session(report, state);
    bool actionsRan = false;
    std::vector<int> pagesShown;
    session.SessionHooks().AfterFormatting = [&] { actionsRan = true; };
    session.SessionHooks().ShowPageNumber = [&](int, int pages) { pagesShown.push_back(pages); };
    // Clearing KeepRunning from the event hook is how Esc is seen, so the first event pump during
    // formatting ends the run.
    session.SessionHooks().ProcessEvents = [&] { state.KeepRunning = false; };

    // Stopping must return false, skip the AfterFormatting hook, clear the unattended flag, leave
    // preview and delete the page file that was written so far.
    EXPECT_FALSE(session.LoadAndFormatReport());
    EXPECT_FALSE(actionsRan);
    EXPECT_FALSE(state.UnattendedRun);
    EXPECT_FALSE(report.InPreview);
    EXPECT_FALSE(QFile::exists(report.PageFile)) << "the partial page store is removed";
    ASSERT_FALSE(pagesShown.empty());
    // The first page-number report already counts two pages, and no page is added after the stop.
    EXPECT_EQ(pagesShown.front(), 2);
    EXPECT_EQ(report.PageCount, 2) << "no page was started after Esc";
}

TEST(ReportSession, StaticPasswordOpensUnattendedOnlyWhenItMatches)
{
    // A temporary folder holds the static report locked.stt, which is built once and reopened by
    // every case.
    QTemporaryDir folder;
    const QString stt = folder.filePath("locked.stt");
    {
        ProcessState state;
        state.CurrentFileName = Fixtures + "pages.dtt";
        TROZedazi report;
        ReportSession session(report, state);
        ASSERT_TRUE(session.LoadAndFormatReport());
        report.StaticPassword = "Secret";
        report.SaveToFile(stt);
    }
    struct Case
    {
        QString Typed;
        bool Unattended;
        bool Opens;
        bool Asked;
    };
    // The comparison is case-sensitive. An unattended run with the exact password opens without a
    // prompt. Any other case reaches AskStaticPassword, which here answers false, so that file
    // does not open.
    const Case cases[] = {
        {"Secret", true, true, false},
        {"secret", true, false, true},
        {"Secret", false, false, true}, // a run from the window always asks
    };
    for (const Case &c : cases) {
        ProcessState state;
        state.CurrentFileName = stt;
        state.UnattendedRun = c.Unattended;
        state.CommandLineOptions.StaticPassword = c.Typed;
        TROZedazi report;
        ReportSession session(report, state);
        bool asked = false;
        session.SessionHooks().AskStaticPassword = [&](const QString &) {
            asked = true;
            return false;
        };
        EXPECT_EQ(session.LoadAndFormatReport(), c.Opens) << c.Typed.toStdString();
        EXPECT_EQ(asked, c.Asked);
        if (c.Opens) {
            // A static report that opens should have three pages.
            EXPECT_EQ(report.PageCount, 3);
        }
    }
}

} // namespace
