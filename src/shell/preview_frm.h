#pragma once

#include "platform/geometry.h"
#include "shell/preview_dialogs.h"
#include "shell/recent_files.h"
#include "shell/session_actions.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QActionGroup;
class QDialog;
class QMenu;
class QScrollArea;
class TkzPopupButton;
struct TKZFolderMemory;
class TkzSoftButton;
class TROZedazi;
class ReportSession;
struct ProcessState;

// A picture control of the page area: shows an image, has the hand cursor
// and reports clicks.
class PagePicture : public QLabel
{
    Q_OBJECT
public:
    explicit PagePicture(QWidget *parent);
    void SetImage(const QImage &image);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The status bar: panel 0 is drawn by the window (text and progress bar),
// panels 1 to 3 show text; a double click on panel 3 is reported.
class PreviewStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewStatusBar(QWidget *parent);
    QString PanelText(int index) const { return m_texts[index]; }
    void SetPanelText(int index, const QString &text);
    int PanelWidth(int index) const { return m_widths[index]; }
    // Percentage for the progress bar of panel 0 (drawn from 8 to 100).
    int ProgressValue = 0;

signals:
    void panel3DoubleClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_texts[4];
    int m_widths[4] = {0, 50, 0, 50};
};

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
    void ApplyPrinterOptions() override {}
    void PrintReport(const QString &aPages, int aCopies, bool aCollate,
                     bool aStretchPrint) override;
    void ShowPrinterSetup() override {}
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
    void MoveToPage(int Tag);
    void Zoom(int sz);
    void FitOrReturn(); // a click on the page picture
    void MouseWheel(int delta, Qt::KeyboardModifiers modifiers);
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void CopyBtnClick(bool shiftHeld);
    void EdgeBtnClick();
    QString ReportInformationText() const;
    void InfoBtnClick();
    void EditBtnClick();
    void FindBtnClick();
    // Finds the next occurrence on the page shown and highlights it.
    void NFindNextClick(const QString &text, bool MatchCase, bool WholeWord);
    void OpenBtnClick();
    void ReopenFile(const QString &FileName);
    // The open and save dialogs start in, and keep, the folder saved in the settings.
    TKZFolderMemory DialogFolderMemory() const;
    void DroppedFiles(const QStringList &files);
    void NTextClick(int Tag);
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
    QPointer<QDialog> FindDialog;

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
    void ConnectSession();
    void InitImage();
    void ShowPageNumber(int page, int pages);
    void ShowPicture();
    void DrawCurrentPage();
    void DrawEdge();
    void InvertFound(const TRect &r);
    void RebuildRecentMenu();
    void AddRecentFile(const QString &FileName);
    void AfterFormatted();
    void SetButtonsForNoReport();
    void SetPrintCaptions();
    void ReadPlacementAndRecent();
    void RestorePlacement();
    QPoint ScrollPosition() const;
    void SetScrollPosition(int x, int y);

    ProcessState &m_state;
    std::unique_ptr<TROZedazi> m_report;
    std::unique_ptr<ReportSession> m_session;
    bool m_minimizedRestored = false;
    QRect m_normalGeometry;
    bool m_savedMaximized = false;
};

// The windowed program: the main window as the command-line run's session.
int RunWindowedProgram(const QStringList &arguments);
