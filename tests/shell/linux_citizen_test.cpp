// What the program shows a Linux desktop and shell: the manual page, --help
// and the bash completion name exactly the switches of the command-line
// table, --help and --version answer in the GNU manner, and the thumbnailer
// draws page 1 as a PNG of the asked size, or fails fast and silently.
#include "shell/command_line.h"
#include "shell/gnu_options.h"
#include "shell/process_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString LinuxResources = QStringLiteral(FSC_SOURCE_DIR "/resources/linux/");

// Returns an empty string when the file cannot be opened, so a missing manual page or completion
// script gives an empty switch set and the equality checks below fail instead of crashing.
QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> TableSwitches()
{
    // Turning the list into a set drops duplicates and order, so the comparisons with the manual
    // page and the completion ignore both.
    const QStringList names = CommandLineSwitchNames();
    return QSet<QString>(names.begin(), names.end());
}

// The switches that the manual page describes: the words starting with "/"
// on the bold lines of its SWITCHES section.
QSet<QString> ManPageSwitches()
{
    const QString page = ReadText(LinuxResources + QStringLiteral("fscview.1"));
    // The index points at the newline before the heading. If the heading is absent it is -1, and
    // the scan below then sees an empty range.
    const qsizetype start = page.indexOf(QLatin1String("\n.SH SWITCHES"));
    // When SWITCHES is the last section, end is -1 and the length passed to mid goes negative, so
    // mid takes everything up to the end of the page.
    const qsizetype end = page.indexOf(QLatin1String("\n.SH "), start + 1);
    QSet<QString> switches;
    // Matches the .B, .BI and .BR macro lines and captures the rest of each line. MultilineOption
    // makes ^ and $ match at every line of the section, not only at its ends.
    static const QRegularExpression boldLine(QStringLiteral("^\\.B[IR]? (.*)$"),
                                             QRegularExpression::MultilineOption);
    // A switch word stands at the start of the bold text or after whitespace or a double quote. It
    // is "/" followed by lowercase letters or underscores, with an optional "=" and an optional
    // literal "unix" suffix. For example, "/exporttofile= file" yields "/exporttofile=".
    static const QRegularExpression word(QStringLiteral("(?:^|[\\s\"])(/[a-z_]+=?(?:unix)?)"));
    // Only the text between the SWITCHES heading and the next heading is scanned, so bold lines in
    // other sections are not counted.
    auto lines = boldLine.globalMatch(page.mid(start, end - start));
    while (lines.hasNext()) {
        // One bold line can name several switches, so every match on the captured text is
        // collected, not only the first.
        auto words = word.globalMatch(lines.next().captured(1));
        while (words.hasNext())
            switches << words.next().captured(1);
    }
    return switches;
}

// The switches that completion offers, turned back into their "/" form.
QSet<QString> CompletionSwitches()
{
    const QString script = ReadText(LinuxResources + QStringLiteral("fscview.bash-completion"));
    // Only the first line that assigns a single-quoted list to "local switches" is read. If there
    // is none, captured(1) is empty and the set stays empty.
    static const QRegularExpression list(QStringLiteral("local switches='([^']*)'"));
    QSet<QString> switches;
    // Splits on runs of whitespace. SkipEmptyParts drops the empty pieces that leading or doubled
    // blanks would otherwise produce.
    const QStringList words = list.match(script).captured(1).split(
        QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // GNU long options such as "--help" are skipped. Every other word has its first character
    // swapped for "/", so "-print" becomes "/print".
    for (const QString &w : words)
        if (!w.startsWith(QLatin1String("--")))
            switches << QLatin1Char('/') + w.mid(1);
    return switches;
}

TEST(LinuxCitizen, ManPageAndCompletionNameExactlyTheSwitchTable)
{
    const QSet<QString> table = TableSwitches();
    // With an empty table, an empty manual page and an empty completion would compare equal to it.
    // The lower bound rules that agreement out.
    ASSERT_GT(table.size(), 30);
    EXPECT_EQ(ManPageSwitches(), table)
        << "the manual page's SWITCHES section and the table differ";
    EXPECT_EQ(CompletionSwitches(), table) << "bash completion and the table differ";
    // Each switch only has to appear somewhere in the usage text as a substring; extra text around
    // it is allowed.
    const QString usage = UsageText();
    for (const QString &name : table)
        EXPECT_TRUE(usage.contains(name)) << qPrintable(name) << " is missing from --help";
}

TEST(LinuxCitizen, GnuOptionsAnswerBeforeAnythingIsOpened)
{
    // Answered says whether RunGnuOption should handle the argument list, that is, return a value
    // rather than std::nullopt.
    struct Case
    {
        QStringList Arguments;
        bool Answered;
    };
    // The third case shows that a GNU option after a file and a slash-style switch still answers.
    // The single-dash and upper-case forms must not.
    const Case cases[] = {
        {{"fscview", "--help"}, true},
        {{"fscview", "--version"}, true},
        {{"fscview", "report.dtt", "-print", "--version"}, true},
        {{"fscview", "-help"}, false},  // a slash switch, and an invalid one
        {{"fscview", "--HELP"}, false}, // GNU options are case-sensitive
        {{"fscview", "report.dtt"}, false},
    };
    for (const Case &c : cases) {
        // Capture starts before each call and is collected right after it, so each case's printed
        // text is checked on its own.
        testing::internal::CaptureStdout();
        const auto answer = RunGnuOption(c.Arguments);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(answer.has_value(), c.Answered) << qPrintable(c.Arguments.join(' '));
        if (c.Answered) {
            // The returned value is the exit code, and it must be 0 for both --help and --version.
            EXPECT_EQ(*answer, 0);
            EXPECT_FALSE(printed.empty());
        }
    }
    // The regex has no multiline option, so ^ anchors to the very start: the first line must be
    // exactly "fscview (Folioscope Viewer) X.Y.Z" followed by a newline. Later lines are free.
    static const QRegularExpression gnuVersionLine(
        QStringLiteral("^fscview \\(Folioscope Viewer\\) \\d+\\.\\d+\\.\\d+\n"));
    EXPECT_TRUE(gnuVersionLine.match(VersionText()).hasMatch()) << qPrintable(VersionText());
}

struct ThumbnailRun
{
    // Stays -1 unless Run fills it from the finished process.
    int ExitCode = -1;
    qint64 Milliseconds = 0;
    // Standard output and standard error, joined; both tests expect this to be empty.
    QByteArray Printed;
};

// The four temporary folders are made fresh for each test and removed when the fixture is
// destroyed.
class Thumbnailer : public ::testing::Test
{
protected:
    ThumbnailRun Run(const QStringList &arguments)
    {
        // TMPDIR points into Stores, so any temporary file the program leaves behind shows up in
        // StoresLeft. Removing QT_QPA_PLATFORM keeps the child from inheriting a platform choice
        // from the test's environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", Stores.path());
        environment.remove("QT_QPA_PLATFORM");
        QProcess program;
        program.setProcessEnvironment(environment);
        // The working directory is Work, which the first test checks is still empty afterwards.
        program.setWorkingDirectory(Work.path());
        QElapsedTimer clock;
        clock.start();
        program.start(FSC_BINARY_DIR "/fscview", arguments);
        // Waits at most 30 seconds. A timeout fails the test, but the run is still returned and
        // checked.
        EXPECT_TRUE(program.waitForFinished(30000));
        return {program.exitCode(), clock.elapsed(),
                program.readAllStandardOutput() + program.readAllStandardError()};
    }

    // A static report of the sample, made by the program itself.
    QString MakeStaticReport()
    {
        // The static report is written into Input beside the other copied inputs.
        const QString stt = Input.filePath(QStringLiteral("sales.stt"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets this export run without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        // Asks the program to export the sample template to the .stt path and close once it is
        // done.
        program.start(FSC_BINARY_DIR "/fscview",
                      {QStringLiteral(FSC_SOURCE_DIR "/examples/sales.dtt"), "-exporttofile=" + stt,
                       "-closewhendone"});
        EXPECT_TRUE(program.waitForFinished(30000));
        // Only the file's existence is checked. The path is returned either way, so a failed
        // export also makes the later cases fail visibly.
        EXPECT_TRUE(QFile::exists(stt));
        return stt;
    }

    QString Copy(const QString &source, const QString &name)
    {
        const QString target = Input.filePath(name);
        // The result of the copy is ignored. QFile::copy does not overwrite an existing target.
        QFile::copy(source, target);
        return target;
    }

    QStringList StoresLeft() const
    {
        // An empty list means the program removed every file it made under TMPDIR.
        return QDir(Stores.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }
    // Only builds the path; the PNG is written by the program.
    QString Png(const QString &name) const { return Output.filePath(name); }

    // Work is the program's working directory, Input holds the copied inputs, Output receives the
    // PNGs and Stores serves as TMPDIR.
    QTemporaryDir Work;
    QTemporaryDir Input;
    QTemporaryDir Output;
    QTemporaryDir Stores;
};

TEST_F(Thumbnailer, DrawsPageOneToFitTheAskedSize)
{
    const QString stt = MakeStaticReport();
    const QString examples = QStringLiteral(FSC_SOURCE_DIR "/examples/");
    // The template needs its text data beside it. sales.txt is copied only for that, so its
    // returned path is not kept.
    const QString textReport = Copy(examples + "sales.dtt", "sales.dtt");
    Copy(examples + "sales.txt", "sales.txt");
    struct Case
    {
        QString File;
        int Size;
    };
    // A database file beside its template is data too.
    const QString databaseReport = Copy(examples + "sales_db.dtt", "sales_db.dtt");
    // The SQLite file comes from the build tree, not the source tree, and is placed beside
    // sales_db.dtt.
    Copy(QStringLiteral(FSC_BINARY_DIR "/samples/sales.sqlite"), "sales.sqlite");
    // Each case is an input and a height. At 128, for example, the expected width is 128 * 210 /
    // 297 = 90.5.
    const Case cases[] = {{stt, 256}, {stt, 128}, {textReport, 512}, {databaseReport, 256}};
    int made = 0;
    for (const Case &c : cases) {
        // The pre-increment names the files thumb1.png to thumb4.png and leaves made equal to the
        // number of thumbnails asked for.
        const QString png = Png(QStringLiteral("thumb%1.png").arg(++made));
        // The argument order is --thumbnail, size, input, output.
        const ThumbnailRun run = Run({"--thumbnail", QString::number(c.Size), c.File, png});
        EXPECT_EQ(run.ExitCode, 0) << qPrintable(c.File);
        EXPECT_TRUE(run.Printed.isEmpty()) << run.Printed.constData();
        const QImage image(png, "PNG");
        ASSERT_FALSE(image.isNull()) << qPrintable(c.File);
        // An A4 portrait page: as tall as asked, 210/297 as wide.
        EXPECT_EQ(image.height(), c.Size);
        // For 256 the expected width is 181.0. The 1.5 tolerance allows rounding either way by up
        // to one pixel.
        EXPECT_NEAR(image.width(), c.Size * 210.0 / 297.0, 1.5);
        // Not a blank picture: page 1 has text on it.
        EXPECT_LT(image.convertToFormat(QImage::Format_Grayscale8)
                      .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .pixelColor(0, 0)
                      .lightness(),
                  255);
    }
    // Output must hold exactly the made PNGs and no side files.
    EXPECT_EQ(QDir(Output.path()).entryList(QDir::Files).size(), made)
        << "nothing but the thumbnails";
    // Neither TMPDIR nor the working directory may keep anything after the thumbnail runs.
    EXPECT_TRUE(StoresLeft().isEmpty()) << qPrintable(StoresLeft().join(' '));
    EXPECT_TRUE(QDir(Work.path()).isEmpty());
}

TEST_F(Thumbnailer, FailsFastAndSilentlyWithoutWritingAnything)
{
    const QString examples = QStringLiteral(FSC_SOURCE_DIR "/examples/");
    // A file cut short after four bytes, standing in for a damaged static report.
    QFile truncated(Input.filePath(QStringLiteral("truncated.stt")));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(QByteArray::fromHex("36000000"));
    truncated.close();
    // A valid report, so that in the "big" case only the size argument is wrong.
    const QString good = MakeStaticReport();
    struct Case
    {
        const char *What;
        QStringList Arguments;
    };
    // "none.stt" is never created. The copied sales_db.dtt lacks its SQLite file because none is
    // copied in this test.
    const Case cases[] = {
        {"a broken template",
         {"--thumbnail", "256", QStringLiteral(TEST_DATA_DIR "/broken/nine_bytes.dtt")}},
        {"a truncated static report", {"--thumbnail", "256", truncated.fileName()}},
        {"a file that is not there", {"--thumbnail", "256", Input.filePath("none.stt")}},
        // Its database file is not beside it: it is neither looked for elsewhere nor asked for.
        {"a template whose database is elsewhere",
         {"--thumbnail", "256", Copy(examples + "sales_db.dtt", "sales_db.dtt")}},
        {"a size that is not a number", {"--thumbnail", "big", good}},
        {"a missing output name", {"--thumbnail", "256"}},
    };
    for (const Case &c : cases) {
        QStringList arguments = c.Arguments;
        // Only three-argument cases get an output path appended; the two-argument case stays
        // without one.
        if (arguments.size() == 3)
            arguments << Png(QStringLiteral("out.png"));
        const ThumbnailRun run = Run(arguments);
        EXPECT_EQ(run.ExitCode, 1) << c.What;
        // Far below the 30 second wait in Run, so a failure must not hang or retry.
        EXPECT_LT(run.Milliseconds, 5000) << c.What;
        EXPECT_TRUE(run.Printed.isEmpty()) << c.What << ": " << run.Printed.constData();
        // Checked after every case, so a failed run must not leave even a partial PNG.
        EXPECT_TRUE(QDir(Output.path()).isEmpty()) << c.What;
        EXPECT_TRUE(StoresLeft().isEmpty()) << c.What;
    }
}

} // namespace
