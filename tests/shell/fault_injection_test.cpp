// Faults from outside the program while it works: a disk that fills up under
// an export (/dev/full, a small tmpfs), the template's folder removed while
// the window shows its report, the page store deleted under the preview.
// Each must end in a clear message (exit code 1 headless), leave no export
// file that looks complete, and keep the window usable. A database server
// stopped during a read and one that refuses the login are in
// e2e_engines_test.cpp.
#include "export/export_document.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "support/small_tmpfs.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString PlainList = QStringLiteral(TEST_DATA_DIR "/templates/plain_list.dtt");

// The plain list over enough names that its text export needs about 90 kB.
QString WriteLongList(const QTemporaryDir &folder)
{
    QFile::copy(PlainList, folder.filePath("list.dtt"));
    QFile names(folder.filePath("names.txt"));
    EXPECT_TRUE(names.open(QIODevice::WriteOnly));
    for (int i = 0; i < 4000; ++i)
        names.write(QStringLiteral("Name number %1\r\n").arg(i).toLatin1());
    return folder.filePath("list.dtt");
}

struct ProgramRun
{
    int ExitCode = -1;
    QString StandardError;
};

ProgramRun Fscview(const QStringList &arguments, const QString &storeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", storeFolder);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(FSC_BINARY_DIR "/fscview", arguments);
    EXPECT_TRUE(program.waitForFinished(60000)) << "the program must end by itself";
    return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError())};
}

bool IsCharacterDevice(const char *path)
{
    struct stat info
    {
    };
    return stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

TEST(FaultInjection, ExportToAFullDiskEndsTheRunWithTheDiskMessage)
{
    QTemporaryDir work, stores;
    const QString list = WriteLongList(work);

    // The device stays what it is: every kind of export writes into it, never over it.
    ASSERT_TRUE(IsCharacterDevice("/dev/full"));
    for (const char *format : {"TXT", "PNG", "BMP", "EMF", "PDF"}) {
        const ProgramRun device = Fscview({list, "-exporttofile=/dev/full",
                                           QStringLiteral("-exportformat=%1").arg(format),
                                           "-exportpageend=1", "-closewhendone"},
                                          stores.path());
        EXPECT_EQ(device.ExitCode, 1) << format;
        EXPECT_TRUE(device.StandardError.contains("Cannot write file \"/dev/full\""))
            << format << ": " << device.StandardError.toStdString();
        ASSERT_TRUE(IsCharacterDevice("/dev/full")) << format;
    }

    SmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a tmpfs here; only /dev/full was tried";
    const QString target = disk.FilePath("list.txt");
    const ProgramRun full =
        Fscview({list, "-exporttofile=" + target, "-closewhendone"}, stores.path());
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_TRUE(full.StandardError.contains("Cannot write file \"" + target +
                                            "\". No space left on device"))
        << full.StandardError.toStdString();
    EXPECT_EQ(disk.Files(), QStringList()) << "neither the file nor a half-written one stays";
    EXPECT_TRUE(QDir(stores.path()).entryList(QDir::Files).isEmpty()) << "no page store left";
}

// The page store fills the disk: written at once (a PDF) or in the
// background while the text is exported alongside, the run stops with the
// store's message and leaves neither the export nor the store behind.
TEST(FaultInjection, APageStoreOnAFullDiskEndsTheRunWithItsMessage)
{
    QTemporaryDir work, exports;
    const QString list = WriteLongList(work);
    SmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no right to mount a tmpfs here";
    for (const char *name : {"list.txt", "list.pdf"}) {
        SCOPED_TRACE(name);
        const QString target = exports.filePath(name);
        const ProgramRun run =
            Fscview({list, "-exporttofile=" + target, "-closewhendone"}, disk.FilePath(""));
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(
            run.StandardError.contains("Cannot write the page file: No space left on device"))
            << run.StandardError.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QDir(exports.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(disk.Files(), QStringList()) << "no page store left";
    }
}

// The window as a user has it; prompts are answered OK and remembered.
class WindowFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("FOLIOSCOPE_CONFIG_HOME", home.path().toUtf8());
        qputenv("TMPDIR", stores.path().toUtf8());
        SetUiTextSource(nullptr);
        state.Reset();
        state.SettingsRoot = "Software/Folioscope/Folioscope Viewer/0";
        state.Arguments = {"fscview"};
        window = std::make_unique<TPreviewFrm>(state);
        window->resize(700, 500);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        prompts.clear(); // no language pack here: that is not what these tests are about
    }
    void TearDown() override
    {
        window.reset();
        qunsetenv("TMPDIR");
    }

    // Pages forward to the last page and back, as the user would.
    void PageThrough()
    {
        const int pages = window->Report().PageCount;
        for (int page = 2; page <= pages; ++page)
            QTest::mouseClick(window->NextBtn, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(window->CurPage(), pages);
        QTest::mouseClick(window->FirstBtn, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(window->CurPage(), 1);
    }

    QString ExportText()
    {
        const QString out = exports.filePath("out.txt");
        QFile::remove(out);
        window->ExportReport(out, ExportType::Text, ExportOptions{});
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QTemporaryDir home, stores, exports;
    QStringList prompts;
    ScopedPromptHandler handler{[this](const PromptRequest &r) {
        prompts << r.Text;
        return PromptResult::Ok;
    }};
    ProcessState &state = Process();
    std::unique_ptr<TPreviewFrm> window;
};

TEST_F(WindowFaults, TemplateFolderRemovedWhileTheReportShows)
{
    auto folder = std::make_unique<QTemporaryDir>();
    const QString list = WriteLongList(*folder);
    window->OpenReport(list);
    ASSERT_GT(window->Report().PageCount, 1) << prompts.join('|').toStdString();
    const QString before = ExportText();
    folder.reset();
    ASSERT_FALSE(QFileInfo::exists(list));

    // The pages live in the page store: they still show, page and export.
    PageThrough();
    EXPECT_EQ(ExportText(), before);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();

    // Opening it again from the recent files says what is missing and leaves
    // a window that works.
    // (The menu's slot shows what ReopenFile raises in an error box.)
    try {
        window->ReopenFile(list);
    } catch (const FscError &error) {
        prompts << error.message();
    }
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.front().contains(list)) << prompts.front().toStdString();
    EXPECT_TRUE(window->OpenBtn->isEnabled());
    QTemporaryDir again;
    window->OpenReport(WriteLongList(again));
    EXPECT_GT(window->Report().PageCount, 1);
}

TEST_F(WindowFaults, PageStoreDeletedUnderTheRunningPreview)
{
    QTemporaryDir folder;
    window->OpenReport(WriteLongList(folder));
    ASSERT_GT(window->Report().PageCount, 1) << prompts.join('|').toStdString();
    const QString before = ExportText();
    const QStringList storeFiles = QDir(stores.path()).entryList(QDir::Files);
    ASSERT_EQ(storeFiles.size(), 1);
    ASSERT_TRUE(QFile::remove(QDir(stores.path()).filePath(storeFiles.front())));

    // The store stays open: the pages still draw and export as before.
    PageThrough();
    EXPECT_FALSE(window->Image1.isNull());
    EXPECT_EQ(ExportText(), before);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    window->CloseBtn->Click();
    EXPECT_TRUE(prompts.isEmpty()) << "closing a report whose store is gone says nothing";
    EXPECT_TRUE(window->OpenBtn->isEnabled());
}

} // namespace
