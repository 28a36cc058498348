/*
 * Opens report files in the preview window by four routes: the open dialog, the recent-files menu,
 * a re-open by name, and drag and drop. Every route ends in OpenReport, and each one is ignored
 * while a report is formatting. The open and save dialogs share one remembered folder kept in the
 * settings store. The recent-files menu is rebuilt from RecentFiles each time a file is added.
 */
#include "shell/preview_frm.h"
#include "shell/process_state.h"
#include "shell/settings.h"
#include "ui/file_dialogs.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// The folder the open and save dialogs chose last, kept across runs as the
// desktop's common dialogs keep it for each program.
const QString DialogSection = QStringLiteral("Dialogs");
const QString LastFolderValue = QStringLiteral("LastFolder");

} // namespace

void TPreviewFrm::OpenBtnClick()
{
    // Checks the button's own enabled state as well, so that Open stays refused when opening is
    // disabled, whichever way this handler is reached.
    if (!OpenBtn->isEnabled() || Formatting())
        return;
    TKZOpenDialog dialog(this);
    dialog.SetFilter(QStringList{UIString(245), UIString(243), UIString(244), UIString(204)}.join(
        QLatin1Char('|')));
    dialog.SetDefaultExt(QStringLiteral("dtt"));
    dialog.FolderMemory = DialogFolderMemory();
    if (!dialog.Execute())
        return;
    OpenReport(dialog.FileName());
}

TKZFolderMemory TPreviewFrm::DialogFolderMemory() const
{
    // The settings root is copied into both closures, so they need no access to the window. Each
    // write is flushed at once.
    const QString root = m_state.SettingsRoot;
    return {[root] { return SettingsStore(root).ReadString(DialogSection, LastFolderValue); },
            [root](const QString &folder) {
                SettingsStore store(root);
                store.WriteString(DialogSection, LastFolderValue, folder);
                store.Flush();
            }};
}

void TPreviewFrm::ReopenFile(const QString &FileName)
{
    if (Formatting())
        return;
    // Makes the file's folder the current directory before opening. A file that no longer exists
    // is still passed on, so OpenReport reports it.
    if (QFileInfo::exists(FileName))
        QDir::setCurrent(QFileInfo(FileName).absolutePath());
    OpenReport(FileName);
}

void TPreviewFrm::AddRecentFile(const QString &FileName)
{
    RecentFiles.Add(FileName);
    RebuildRecentMenu();
}

void TPreviewFrm::RebuildRecentMenu()
{
    RecentMenu->clear();
    for (const QString &file : RecentFiles.Files()) {
        QAction *action = RecentMenu->addAction(QFileInfo(file).fileName());
        action->setToolTip(file);
        action->setData(file);
        connect(action, &QAction::triggered, this, Guarded([this, file] { ReopenFile(file); }));
    }
    // The disabled "<Empty>" entry always stays in the menu but is visible only when there are no
    // files, so the menu never drops down bare.
    QAction *empty = RecentMenu->addAction(QStringLiteral("<Empty>"));
    empty->setEnabled(false);
    empty->setVisible(RecentFiles.IsEmpty());
}

void TPreviewFrm::DroppedFiles(const QStringList &files)
{
    if (files.isEmpty() || Formatting())
        return;
    // Only the first dropped file is used. Its suffix, compared in lower case, decides whether it
    // is a report file.
    const QString file = files.front();
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("dtt") && suffix != QLatin1String("stt")) {
        ShowErrorBox(UIString(156));
        return;
    }
    // Opening is queued to the event loop, so it runs after the drop event has finished rather
    // than inside it.
    QTimer::singleShot(0, this, Guarded([this, file] { OpenReport(file); }));
}

void TPreviewFrm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TPreviewFrm::dropEvent(QDropEvent *event)
{
    QStringList files;
    // URLs that are not local files are dropped. If none is left, DroppedFiles returns without
    // effect.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    RunGuarded([this, files] { DroppedFiles(files); });
}
