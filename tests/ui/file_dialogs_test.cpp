// The open and save dialogs: pack filters, the extension a typed name gets,
// the extension panel and its events, the start folder and the folder kept
// after OK.
#include "ui/file_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Packed filter format: description and pattern alternate, separated by '|', with several patterns
// in one entry joined by ';'. Filter indices are 1-based, so here 1 is All reports, 3 is Static
// reports (*.stt) and 4 is All files.
const QString ReportFilter =
    QStringLiteral("All reports (*.dtt;*.stt)|*.dtt;*.stt|Report templates (*.dtt)|*.dtt|"
                   "Static reports (*.stt)|*.stt|All files (*.*)|*.*");

// Runs act once the dialog's modal loop shows it.
void WhenShown(QFileDialog &dialog, std::function<void()> act)
{
    // The zero timer runs inside the modal loop that Execute starts, with the dialog as context.
    // While the dialog is not visible yet, it queues itself again, so act runs once, after
    // showing. act is captured by value because the parameter is gone once WhenShown returns.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        if (dialog.isVisible())
            act();
        else
            WhenShown(dialog, act);
    });
}

// Types a name into the dialog's name box and presses OK. When the toolkit
// refuses the name with a warning box, the box and the dialog are closed, so
// that a wrong name fails the test instead of leaving it waiting.
void TypeAndAccept(QFileDialog &dialog, const QString &name)
{
    // findChild returns null when no child has this object name. The ASSERT then returns from this
    // helper only, not from the calling test.
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(edit);
    edit->setText(name);
    // Queued before accept. If accept refuses the name and opens a modal warning, that box's
    // nested loop runs this timer and closes it. Otherwise the timer finds no modal box and does
    // nothing.
    QTimer::singleShot(0, &dialog, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->close();
    });
    // through QDialog: the file dialog keeps its own accept protected
    static_cast<QDialog &>(dialog).accept();
    // Still visible means the name was refused. Rejecting makes Execute return false, so the
    // caller's ASSERT fails instead of waiting forever.
    if (dialog.isVisible())
        dialog.reject();
}

// Opening for writing creates an empty file, and QFile closes it on destruction. It fails the
// helper if the temporary folder cannot be written.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The dialogs make the chosen folder the current one: each test puts it back.
struct CurrentDirGuard
{
    // Taken when the guard is built at the start of a test and restored when the test's scope
    // ends, even after a failed ASSERT.
    QString saved = QDir::currentPath();
    ~CurrentDirGuard() { QDir::setCurrent(saved); }
};

TEST(FileFilterTest, PackFiltersBecomeNameFiltersAndExtensions)
{
    struct Case
    {
        QString Filter;
        QStringList NameFilters;
        QStringList Extensions;
    };
    // Each entry yields the name filter "description (patterns)" with ';' turned into spaces; a
    // description that already ends in those patterns is not repeated. The extension comes only
    // from a single plain "*.ext" pattern; "*.*", wildcards, several patterns or a bare name give
    // "". For example, "Data files|*.d?t; *.dat" gives "Data files (*.d?t *.dat)" with extension
    // "".
    const Case cases[] = {
        {ReportFilter,
         {"All reports (*.dtt *.stt)", "Report templates (*.dtt)", "Static reports (*.stt)",
          "All files (*.*)"},
         {"dtt", "dtt", "stt", ""}},
        {"Text|*.txt", {"Text (*.txt)"}, {"txt"}},
        // parentheses that are not the patterns stay part of the description
        {"Pictures (bitmaps)|*.bmp", {"Pictures (bitmaps) (*.bmp)"}, {"bmp"}},
        {"Data files|*.d?t; *.dat", {"Data files (*.d?t *.dat)"}, {""}},
        {"Makefiles|Makefile", {"Makefiles (Makefile)"}, {""}},
        // an entry without a pattern or without a description is dropped
        {"", {}, {}},
        {"Lonely", {}, {}},
        {"|*.x|Kept|*.k|Tail", {"Kept (*.k)"}, {"k"}},
    };
    for (const Case &c : cases) {
        QStringList names, extensions;
        for (const FileFilterEntry &entry : ParseFileFilter(c.Filter)) {
            names << NameFilterOf(entry);
            extensions << FilterExtension(entry);
        }
        // The packed string is streamed so a failure names the case.
        EXPECT_EQ(names, c.NameFilters) << c.Filter.toStdString();
        EXPECT_EQ(extensions, c.Extensions) << c.Filter.toStdString();
    }
}

TEST(OpenDialogTest, TypedNameTakesTheExtensionOfTheChosenFilter)
{
    CurrentDirGuard guard;
    QTemporaryDir dir;
    Touch(dir.filePath("sales.dtt"));
    Touch(dir.filePath("sales.stt"));
    struct Case
    {
        int FilterIndex;
        QString Typed;
        QString Chosen;
    };
    // Index 3 gives the .stt extension. Index 4 (all files) has none, so the default ".dtt"
    // applies, and a name typed with an extension keeps it. Index 9 lies past the four filters and
    // falls back to filter 1.
    const Case cases[] = {
        {1, "sales", "sales.dtt"},     {3, "sales", "sales.stt"},
        {4, "sales", "sales.dtt"}, // all files: the default extension
        {3, "sales.dtt", "sales.dtt"}, {9, "sales", "sales.dtt"}, // out of range: the first filter
    };
    for (const Case &c : cases) {
        TKZOpenDialog dialog;
        dialog.SetFilter(ReportFilter);
        dialog.SetFilterIndex(c.FilterIndex);
        // A leading dot is accepted: the all-files case expects "sales.dtt", not a doubled dot.
        dialog.SetDefaultExt(".dtt");
        dialog.SetInitialDir(dir.path());
        WhenShown(dialog, [&] { TypeAndAccept(dialog, c.Typed); });
        ASSERT_TRUE(dialog.Execute()) << c.FilterIndex;
        EXPECT_EQ(dialog.FileName(), dir.filePath(c.Chosen)) << c.FilterIndex;
        // The index read back is 1-based and shows the clamp: 9 comes back as 1.
        EXPECT_EQ(dialog.FilterIndex(), c.FilterIndex > 4 ? 1 : c.FilterIndex);
        // The packed string of four entries must become exactly four Qt name filters.
        EXPECT_EQ(dialog.nameFilters().size(), 4);
    }
}

TEST(OpenDialogTest, ChoosingAnotherFilterChangesTheExtension)
{
    CurrentDirGuard guard;
    QTemporaryDir dir;
    Touch(dir.filePath("sales.stt"));
    TKZOpenDialog dialog;
    dialog.SetFilter(ReportFilter);
    dialog.SetDefaultExt("dtt");
    dialog.SetInitialDir(dir.path());
    WhenShown(dialog, [&] {
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(types);
        types->setFocus();
        // With no index set, the list starts at the first filter, so two Down presses reach filter
        // 3, Static reports, and "sales" becomes "sales.stt".
        QTest::keyClick(types, Qt::Key_Down);
        QTest::keyClick(types, Qt::Key_Down);
        TypeAndAccept(dialog, "sales");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), dir.filePath("sales.stt"));
    EXPECT_EQ(dialog.FilterIndex(), 3);
}

TEST(SaveDialogTest, NewNamesAndTheOverwritePrompt)
{
    CurrentDirGuard guard;
    QTemporaryDir dir;
    Touch(dir.filePath("old.txt"));
    struct Case
    {
        bool OverwritePrompt;
        QString Typed;
        bool Asked;
    };
    // The question appears only when the prompt is switched on and the typed name, with ".txt"
    // added, already exists; only "old.txt" was created.
    const Case cases[] = {
        {false, "new", false},
        {true, "new", false},
        {false, "old", false},
        {true, "old", true},
    };
    for (const Case &c : cases) {
        TKZSaveDialog dialog;
        if (c.OverwritePrompt)
            dialog.SetOverwritePrompt(true);
        dialog.SetFilter("Text files (*.txt)|*.txt");
        dialog.SetDefaultExt("txt");
        dialog.SetInitialDir(dir.path());
        bool asked = false;
        WhenShown(dialog, [&] {
            // Answering the question with Yes lets the replacement go ahead.
            QTimer::singleShot(0, &dialog, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    asked = true;
                    box->button(QMessageBox::Yes)->click();
                }
            });
            TypeAndAccept(dialog, c.Typed);
        });
        ASSERT_TRUE(dialog.Execute());
        // Even a name that already exists is expected back with the default extension added.
        EXPECT_EQ(dialog.FileName(), dir.filePath(c.Typed + ".txt"));
        EXPECT_EQ(asked, c.Asked) << c.OverwritePrompt << c.Typed.toStdString();
    }
}

TEST(OpenDialogTest, ExtensionPanelOnlyWithCheckParamsAndItsEvents)
{
    CurrentDirGuard guard;
    QTemporaryDir dir;
    Touch(dir.filePath("a.dtt"));
    TKZOpenDialog dialog;
    dialog.SetInitialDir(dir.path());
    QStringList events;
    dialog.OnGetFileInfo = [&](TKZOpenDialog &, const QString &name, QLabel &info) {
        events << "info " + QFileInfo(name).fileName();
        info.setText("Template");
        info.show();
    };
    dialog.OnGetChecked = [&](TKZOpenDialog &, bool checked) {
        events << QStringLiteral("checked %1").arg(checked);
    };

    // Without OnGetCheckParams the plain dialog: no panel and no events.
    WhenShown(dialog, [&] {
        EXPECT_FALSE(dialog.ExtensionPanel->isVisible());
        // Emitting the Qt signal directly stands in for the user highlighting a file.
        emit dialog.currentChanged(dir.filePath("a.dtt"));
        TypeAndAccept(dialog, "a.dtt");
    });
    ASSERT_TRUE(dialog.Execute());
    // Without the check-params handler, neither the file-info handler nor the checked handler may
    // run.
    EXPECT_TRUE(events.isEmpty()) << events.join('|').toStdString();

    // Set up before showing: the label comes emptied and hidden, the box as the handler leaves it.
    dialog.InfoLabel->setText("left over");
    dialog.InfoLabel->show();
    // Runs before the dialog appears, after the label was emptied and hidden. The box keeps the
    // caption and state set here, as the checks at the start of each run show.
    dialog.OnGetCheckParams = [&](TKZOpenDialog &, QCheckBox &box) {
        events << "params";
        EXPECT_TRUE(dialog.InfoLabel->text().isEmpty());
        EXPECT_TRUE(dialog.InfoLabel->isHidden());
        box.setText("Read only");
        box.setChecked(true);
    };
    // The same dialog object is shown twice, once ended by OK and once by Cancel.
    for (const bool ok : {true, false}) {
        events.clear();
        WhenShown(dialog, [&] {
            EXPECT_TRUE(dialog.ExtensionPanel->isVisible());
            EXPECT_EQ(dialog.CheckBox->text(), "Read only");
            emit dialog.currentChanged(dir.filePath("a.dtt"));
            EXPECT_TRUE(dialog.InfoLabel->isVisible());
            // The handler checked the box, so this click unchecks it, and after OK the checked
            // handler reports false, formatted as "checked 0".
            dialog.CheckBox->click();
            if (ok)
                TypeAndAccept(dialog, "a.dtt");
            else
                dialog.reject();
        });
        EXPECT_EQ(dialog.Execute(), ok);
        // Order: params before showing, info on the highlight, and the checked state only after
        // OK.
        if (ok)
            EXPECT_EQ(events, (QStringList{"params", "info a.dtt", "checked 0"}));
        else
            EXPECT_EQ(events, (QStringList{"params", "info a.dtt"})) << "no state after Cancel";
    }
}

TEST(FileDialogFolderTest, StartFolderPrefersTheInitialThenTheRememberedFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("initial");
    QDir(dir.path()).mkpath("remembered");
    const QString initial = dir.filePath("initial");
    const QString remembered = dir.filePath("remembered");
    const QString missing = dir.filePath("gone");
    struct Case
    {
        QString InitialDir;
        std::optional<QString> Remembered;
        QString Start;
    };
    // The expected start folders: an existing initial folder wins. Otherwise an existing
    // remembered folder is used. A missing or empty remembered folder, or none at all, leaves the
    // current folder.
    const Case cases[] = {
        {"", std::nullopt, QDir::currentPath()}, {"", remembered, remembered},
        {"", missing, QDir::currentPath()},      {"", "", QDir::currentPath()},
        {initial, remembered, initial},          {missing, remembered, remembered},
    };
    for (const Case &c : cases) {
        TKZSaveDialog dialog;
        dialog.SetInitialDir(c.InitialDir);
        // Read is replaced only when the case gives a value; with nullopt the dialog's own Read is
        // left in place. c lives in the array, which outlives the dialog.
        if (c.Remembered)
            dialog.FolderMemory.Read = [&c] { return *c.Remembered; };
        EXPECT_EQ(dialog.StartFolder(), c.Start)
            << c.InitialDir.toStdString() << " " << c.Remembered.value_or("-").toStdString();
    }
}

TEST(FileDialogFolderTest, OkKeepsTheChosenFolderAndMakesItCurrent)
{
    CurrentDirGuard guard;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("reports");
    // The canonical path resolves symbolic links, so comparisons with the written folder and the
    // current path do not differ only by a link in the temporary path.
    const QString reports = QDir(dir.filePath("reports")).canonicalPath();
    Touch(reports + "/a.dtt");
    struct Case
    {
        bool Ok;
        bool NoChangeDir;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        // Reset on every pass, so a move made by an earlier case does not change "before".
        QDir::setCurrent(dir.path());
        const QString before = QDir::currentPath();
        QStringList written;
        TKZOpenDialog dialog;
        dialog.SetNoChangeDir(c.NoChangeDir);
        // The remembered folder is the temporary root, which the dialog must open in (checked when
        // shown). Write records every folder the dialog keeps.
        dialog.FolderMemory.Read = [&] { return dir.path(); };
        dialog.FolderMemory.Write = [&](const QString &folder) { written << folder; };
        WhenShown(dialog, [&] {
            EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
            // A full path picks a file outside the shown folder, so the folder kept must be the
            // file's folder, not the start folder.
            if (c.Ok)
                TypeAndAccept(dialog, reports + "/a.dtt");
            else
                dialog.reject();
        });
        EXPECT_EQ(dialog.Execute(), c.Ok);
        // Exactly one folder is written after OK, whether or not NoChangeDir is set, and none
        // after Cancel.
        EXPECT_EQ(written, c.Ok ? QStringList{reports} : QStringList{});
        const bool moved = c.Ok && !c.NoChangeDir;
        // The current folder moves to the chosen one only after OK with NoChangeDir off.
        EXPECT_EQ(QDir::currentPath(), moved ? reports : before) << c.Ok << c.NoChangeDir;
    }
}

} // namespace
