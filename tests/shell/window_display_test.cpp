// The program on a real display (Xvfb): it opens a sample report in a window
// whose caption names the template, and a screenshot of the window shows the page.
#include "model/trozedazi.h"
#include "print/prn_frm.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/prompt_frm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(WindowDisplayTest, SampleReportOpensInACaptionedWindowThatShowsThePage)
{
    for (const char *tool : {"xvfb-run", "xdotool", "import"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    QTemporaryDir dir;
    const QString shot = dir.filePath("window.png");
    const QString script =
        QStringLiteral(
            "cd '%1/examples' && '%2/fscview' sales.dtt & app=$!; "
            "wid=$(timeout 30 xdotool search --sync --name 'Folioscope Viewer - sales.dtt' | head "
            "-1); "
            "sleep 1; xdotool getwindowname \"$wid\"; import -window \"$wid\" '%3'; kill $app")
            .arg(FSC_SOURCE_DIR, FSC_BINARY_DIR, shot);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("FOLIOSCOPE_CONFIG_HOME", dir.path());
    run.setProcessEnvironment(environment);
    run.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script});
    ASSERT_TRUE(run.waitForFinished(90000));
    const QString output = QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
    EXPECT_EQ(output, "Folioscope Viewer - sales.dtt") << run.readAllStandardError().toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The page is white with dark text: plenty of both in the window's middle.
    int white = 0, dark = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 2)
        for (int x = image.width() / 8; x < image.width() / 2; x += 2) {
            const int gray = qGray(image.pixel(x, y));
            white += gray > 240;
            dark += gray < 80;
        }
    EXPECT_GT(white, dark * 5);
    EXPECT_GT(dark, 50) << "text on the page";
}

} // namespace

namespace {

// The window at three zooms, for the eye and the README: the display test
// below runs it on Xvfb; on its own (no FSC_SCREENSHOT_DIR) it does nothing.
TEST(WindowScreenshotTest, SavesTheWindowAtThreeZooms)
{
    const QString folder = qEnvironmentVariable("FSC_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by WindowDisplayTest.ScreenshotsAtThreeZooms under Xvfb";
    QTemporaryDir home;
    qputenv("FOLIOSCOPE_CONFIG_HOME", home.path().toUtf8());
    qputenv("FOLIOSCOPE_RESOURCE_DIR", FSC_BINARY_DIR);
    // A box that nobody answers would hold the run: say it on standard error.
    ScopedPromptHandler prompts([](const PromptRequest &r) {
        fprintf(stderr, "prompt: %s\n", qPrintable(r.Text));
        return PromptResult::Ok;
    });
    ProcessState &state = Process();
    state.Reset();
    state.SettingsRoot = "Software/Folioscope/Folioscope Viewer/0";
    state.Arguments = {"fscview"};
    TPreviewFrm window(state);
    window.resize(900, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.OpenReport(QStringLiteral(FSC_SOURCE_DIR "/examples/sales.dtt"));
    ASSERT_GT(window.Report().PageCount, 0);
    window.NFindNextClick("Total", false, false);
    for (const int zoom : {50, 100, 150}) {
        window.Zoom(zoom);
        if (!window.FFoundRect.IsEmpty() || zoom == 50)
            window.NFindNextClick("Total", false, false);
        QTest::qWait(300);
        const QPixmap shot = window.screen()->grabWindow(window.winId());
        const QString file = QDir(folder).filePath(QStringLiteral("window-%1.png").arg(zoom));
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
        EXPECT_EQ(shot.size(), window.size());
    }
}

// The message box and the own print dialog, for the eye: framed buttons
// whose captions show no ampersand and are not cut.
TEST(WindowScreenshotTest, SavesTheDialogs)
{
    const QString folder = qEnvironmentVariable("FSC_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by WindowDisplayTest.ScreenshotsAtThreeZooms under Xvfb";
    TPromptFrm box(PromptButtons::YesNoCancel, PromptIcon::Warning, "general", 0);
    box.AdjustAll("Folioscope Viewer", "The password is wrong.");
    box.HelpBtn->show();
    TPrnFrm print("Office", 12, 3, false);
    int index = 0;
    for (QWidget *dialog : std::initializer_list<QWidget *>{&box, &print}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(200);
        const QPixmap shot = dialog->screen()->grabWindow(dialog->winId());
        const QString file = QDir(folder).filePath(QStringLiteral("dialog-%1.png").arg(++index));
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
        dialog->hide();
    }
}

TEST(WindowDisplayTest, ScreenshotsAtThreeZooms)
{
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    const QString folder = QStringLiteral(FSC_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("FSC_SCREENSHOT_DIR", folder);
    // A display that another run has just given up may not take a client
    // yet (the client then aborts): a second display is tried.
    int exitCode = -1;
    QString output;
    for (int attempt = 0; attempt < 3 && exitCode != 0; ++attempt) {
        QProcess run;
        run.setProcessEnvironment(environment);
        // An earlier test may have removed the folder this process stands in.
        run.setWorkingDirectory(QStringLiteral(FSC_BINARY_DIR));
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start("xvfb-run",
                  {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath(),
                   "--gtest_filter=WindowScreenshotTest.*"});
        if (!run.waitForFinished(120000)) {
            run.kill();
            run.waitForFinished();
            FAIL() << "the screenshot run did not end";
        }
        exitCode = run.exitCode();
        output = QString::fromLocal8Bit(run.readAll());
    }
    ASSERT_EQ(exitCode, 0) << output.toStdString();
    for (const int zoom : {50, 100, 150}) {
        const QImage image(QDir(folder).filePath(QStringLiteral("window-%1.png").arg(zoom)));
        ASSERT_FALSE(image.isNull()) << zoom;
        // The sheet is white at every zoom: a white run across the window's middle.
        int white = 0;
        for (int x = 0; x < image.width(); ++x)
            white += image.pixel(x, image.height() / 2) == qRgb(255, 255, 255);
        EXPECT_GT(white, image.width() * zoom / 100 / 4) << zoom;
    }
}

} // namespace
