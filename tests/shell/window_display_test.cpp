// The program on a real display (Xvfb): it opens a sample report in a window
// whose caption names the template, and a screenshot of the window shows the page.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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
