#pragma once

#include "platform/geometry.h"
#include "shell/preview_dialogs.h"
#include "shell/preview_widgets.h"
#include "shell/recent_files.h"
#include "shell/session_actions.h"
#include "ui/action_guard.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class PrintActions;
class QActionGroup;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolBar;
class TkzPopupButton;
struct TKZFolderMemory;
class TkzSoftButton;
class TROZedazi;
class ReportSession;
struct ProcessState;

// What the find dialog looks for.
struct FindRequest
{
    QString Text;
    bool MatchCase = false;
    bool WholeWord = false;
};

// One text of a stored page that matches a search.
struct FoundText
{
    int Page = 0;
    TRect Rect;
    QString Text;
};

// The matching visible texts of one stored page, in reading order.
std::vector<FoundText> FindOnPage(TROZedazi &report, int page, const FindRequest &request);

// The main window: tool bar, page area and status bar, with the report
// session behind it. It is also the session the command-line run drives.
class TPreviewFrm : public QMainWindow, public ReportSessionActions
{
    Q_OBJECT
public:
    TPreviewFrm(ProcessState &state, QWidget *parent = nullptr);
    ~TPreviewFrm() override;

    // ---- the session as the command-line run sees it ----
    void LoadAndFormatReport() override;
    int ReportPageCount() const override;
    void ApplyPrinterOptions() override;
    void PrintReport(const QString &aPages, int aCopies, bool aCollate,
                     bool aStretchPrint) override;
    void ShowPrinterSetup() override;
    void ExportReport(const QString &FileName, int ExpType, const ExportOptions &Options) override;
    void CreateMainWindow(bool minimized) override;
    void RestoreMinimizedWindow() override;
    void CloseMainWindow() override;
    bool RunMainWindow() override;

    // ---- report session ----
    void OpenReport(const QString &FileName);
    void CloseReport(bool NeedUnload);
    TROZedazi &Report() { return *m_report; }
    ReportSession &Session() { return *m_session; }
    bool Formatting() const;
    int CurPage() const;

    // ---- window actions ----
    // Runs one user action: a failure is shown in the message box and the
    // window and the open report stay as they were.
    void RunGuarded(const std::function<void()> &action);
    // The action as a handler for a button, a menu entry, a timer or a key.
    template <class F> std::function<void()> Guarded(F action)
    {
        return [this, action] { RunGuarded(action); };
    }
    // A short note in status panel 0 after an export or a print.
    void ShowStatusNote(const QString &text);
    void MoveToPage(int Tag);
    // Shows page (kept within the report's pages).
    void GoToPage(int page);
    void Zoom(int sz);
    // Ctrl++ and Ctrl+-: the next larger or smaller of the zoom steps.
    void ZoomStep(bool larger);
    void FitOrReturn(); // a click on the page picture
    void FitPage();
    void FitWidth();
    // Turns to the next page at its top or the previous one at its bottom;
    // false on the last or first page.
    bool TurnPage(bool forward);
    void MouseWheel(int delta, Qt::KeyboardModifiers modifiers);
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void CopyBtnClick(bool shiftHeld);
    void EdgeBtnClick();
    QString ReportInformationText() const;
    void InfoBtnClick();
    void EditBtnClick();
    void FindBtnClick();
    // Finds the next occurrence after the one found last, on the page shown
    // and then on the following pages (in steps), and marks it.
    void NFindNextClick(const QString &text, bool MatchCase, bool WholeWord);
    // F3: the last search again.
    void FindNextAgain();
    // Lists every match of the report in the find dialog, in steps.
    void FindAll(const QString &text, bool MatchCase, bool WholeWord);
    // Whether a search over the pages is still running.
    bool Finding() const;
    // How long one step of a long search may keep the window from its
    // messages (25 ms); 0 makes every page a step of its own.
    void SetFindSliceMilliseconds(int milliseconds) { m_findSliceMilliseconds = milliseconds; }
    void StopFind();
    void OpenBtnClick();
    void ReopenFile(const QString &FileName);
    // The open and save dialogs start in, and keep, the folder saved in the settings.
    TKZFolderMemory DialogFolderMemory() const;
    void DroppedFiles(const QStringList &files);
    void NTextClick(int Tag);
    // The print button and the print menu's entries (Tag as in the menu).
    void PrintEntryClick(int Tag);
    // Prints on the current printer, or into the file a print dialog chose.
    void PrintPages(const QString &aPages, int aCopies, bool aCollate, bool aStretchPrint,
                    const QString &fileChosen);
    PrintActions WindowPrintActions();
    void PrinterSettingsClick();
    void SetFindCaptions();
    void PrintWithSystemDialog(int pages);
    void PrintWithOwnDialog(int pages);
    bool ConfirmPrinterChange(bool nameChanged);
    void ReformatForPrinter();
    // Applies a language: from the menu with its Tag, or with -1 at creation.
    void ApplyLanguage(int menuTag);
    void ShowReadOnlyWarnings();
    void SaveSettings();

    // ---- state the tests and dialogs read ----
    int ZoomFactor = 100;
    bool ShowEdge = false;
    TRect FFoundRect;
    bool DisableEditing = false;
    bool DisableExporting = false;
    int LanguageIndex = 0;
    ExportOptions LastExportOptions;
    FindRequest LastFind;
    // The last Find next ran out at the last page: the next one starts at page 1.
    bool FindReachedEnd = false;
    QImage Image1;
    QImage Image2;
    bool Image1Exists = false;

    PagePicture *Image1Control = nullptr;
    PagePicture *Image2Control = nullptr;
    QScrollArea *PageArea = nullptr;
    PreviewStatusBar *StatusBar = nullptr;
    TkzSoftButton *FirstBtn, *PrevBtn, *NextBtn, *LastBtn;
    TkzPopupButton *OpenBtn;
    TkzSoftButton *CloseBtn;
    TkzPopupButton *SaveBtn;
    TkzSoftButton *CopyBtn;
    TkzPopupButton *PrintBtn;
    TkzPopupButton *SizeBtn;
    TkzSoftButton *EdgeBtn, *InfoBtn, *FindBtn, *EditBtn;
    TkzPopupButton *HelpBtn;
    QMenu *ExportMenu, *ZoomMenu, *RecentMenu, *PrintMenu, *HelpMenu, *LanguageMenu;
    QActionGroup *ZoomGroup;
    QActionGroup *LanguageGroup;
    RecentFileList RecentFiles;
    QLineEdit *PageBox = nullptr;
    QToolBar *ToolBar = nullptr;
    QPointer<QDialog> FindDialog;
    QLineEdit *FindEdit = nullptr;
    QCheckBox *FindMatchCase = nullptr;
    QCheckBox *FindWholeWord = nullptr;
    QPushButton *FindNextButton = nullptr;
    QPushButton *FindAllButton = nullptr;
    QLabel *FindResultNote = nullptr;
    QListWidget *FindResults = nullptr;
    QTimer *FindTimer = nullptr;
    // The page picture that shows at the current zoom.
    PagePicture *ShownPicture() const;
    // A rectangle of the page in the pixels of the picture that shows.
    QRect PictureRectOf(const TRect &r) const;

    // The gap around the page in the page area.
    static constexpr int PageGap = 6;

    // Where the language packs are looked up; the program's folder by default.
    QString ResourceFolder;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void BuildToolBar();
    void BuildMenus();
    void BuildExportMenu();
    void BuildPrintMenu();
    void SetExportCaptions();
    void ConnectSession();
    void InitImage();
    void ShowPageNumber(int page, int pages);
    void ShowPicture();
    void DrawCurrentPage();
    void MakeZoomPicture();
    void PlacePicture();
    void UpdatePageButtons();
    void PageBoxEntered();
    void BuildFindDialog();
    void FindStep();
    void FinishFind();
    void AddFoundItems(const std::vector<FoundText> &found);
    void OpenFoundItem(QListWidgetItem *item);
    void ShowFound(const FoundText &found);
    void ShowFindNote(const QString &text);
    void ScrollToFound();
    void DrawEdge();
    void RebuildRecentMenu();
    void AddRecentFile(const QString &FileName);
    void AfterFormatted();
    void SetButtonsForNoReport();
    void SetPrintCaptions();
    void ReadPlacementAndRecent();
    void ShowStatusTexts();
    bool ConfirmStaticPassword(const QString &FileName);
    bool AskStaticPassword(const QString &expected);
    void RestorePlacement();
    QPoint ScrollPosition() const;
    void SetScrollPosition(int x, int y);

    ProcessState &m_state;
    std::unique_ptr<TROZedazi> m_report;
    std::unique_ptr<ReportSession> m_session;
    // A print job is drawing its pages (Esc then says that it stops).
    bool m_printing = false;
    bool m_minimizedRestored = false;
    QRect m_normalGeometry;
    bool m_savedMaximized = false;
    // The password of the static report being opened, once the user confirmed it.
    QString m_confirmedPassword;
    enum class FindMode
    {
        None,
        Next,
        All
    };
    FindMode m_findMode = FindMode::None;
    int m_findPage = 0;
    int m_findPagesWithMatches = 0;
    int m_findSliceMilliseconds = 25;
};

// While it lives: a wait cursor and a text in status panel 0 (an export or a
// print at work); both go back when it ends, whether the work failed or not.
class BusyStatus
{
public:
    BusyStatus(TPreviewFrm &window, const QString &text);
    ~BusyStatus();
    BusyStatus(const BusyStatus &) = delete;
    BusyStatus &operator=(const BusyStatus &) = delete;

private:
    PreviewStatusBar &m_bar;
    QString m_previous;
};

// A message about a file with the file's name on a line of its own below
// (unless the message names it already).
QString MessageNamingFile(const QString &message, const QString &FileName);

// The note after an export: "Exported 4 pages to report.pdf".
QString ExportedNote(int pages, const QString &FileName);
// The note after a print: "Printed 4 pages on Office".
QString PrintedNote(int pages, const QString &printer);

// The windowed program: the main window as the command-line run's session.
int RunWindowedProgram(const QStringList &arguments);
