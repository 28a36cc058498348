#pragma once

#include "shell/session_actions.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class ExportWhileFormatting;
class PrintActions;
class TROZedazi;
struct ProcessState;

// The life of the one open report between a known file name and formatted
// pages: loading a template or a static report file, the password and
// warnings checks, formatting with progress and abort, and closing. The
// window composes it and fills the hooks; headless runs leave them empty.
class ReportSession
{
public:
    struct Hooks
    {
        // The password prompt of a static report; true when the expected
        // password was confirmed. Without one the report stays closed.
        std::function<bool(const QString &expected)> AskStaticPassword;
        // The warnings dialog; true when the user chose to go on.
        std::function<bool(const QStringList &warnings)> ShowWarningsDialog;
        // Page position, elapsed time and progress for the status bar.
        std::function<void(int page, int pages)> ShowPageNumber;
        std::function<void(const QString &elapsed)> ShowElapsedTime;
        std::function<void(int percent)> ShowProgress;
        // Lets the window handle pending messages once per page (Esc clears KeepRunning).
        std::function<void()> ProcessEvents;
        // Opens the record set of a database source; false when nothing was opened.
        std::function<bool(TROZedazi &report)> OpenReportRecordSet;
        // The unattended actions of a completed formatting.
        std::function<void()> AfterFormatting;
        // Printer selection and paper size before formatting (may raise
        // PrintCancelled when the user cancels the printer choice).
        std::function<void()> ApplyPageOptions;
        // The print button's hint and the quick-print entry's caption.
        std::function<void()> ShowPrintCaptions;
    };

    ReportSession(TROZedazi &report, ProcessState &state);
    ~ReportSession();
    ReportSession(const ReportSession &) = delete;
    ReportSession &operator=(const ReportSession &) = delete;

    Hooks &SessionHooks() { return m_hooks; }
    TROZedazi &Report() { return m_report; }

    // Opens CurrentFileName and formats it. False when opening was refused
    // (wrong password, warnings not ignored, record set not opened, Esc).
    bool LoadAndFormatReport();
    bool CheckWarnings();
    // Formats the loaded report; false when it was stopped or refused.
    bool FormatReport();
    // Adds what expressions got past while formatting to WarningList.
    void TellExpressionWarnings();
    // Back to no report; with NeedUnload the page store is removed.
    void CloseReport(bool NeedUnload);

    void AfterFormatPage(int PageCount, bool &NeedAbort);
    void FormatProgress(int RecCount);

    // Whole seconds (halves to even) as hours, minutes and seconds: "0:03:07".
    static QString ElapsedTimeText(int64_t milliseconds);

    QStringList WarningList;
    bool ShowWarnings = false;
    int CurPage = 0;
    uint16_t ProgressValue = 0;
    uint16_t PrevProgress = 0;
    bool Formatting = false;
    int ZoomFactor = 100;
    // Elapsed time of the last formatting, for the status bar.
    QString ElapsedText;

private:
    bool LoadTemplateFile();
    bool LoadStaticFile();

    TROZedazi &m_report;
    ProcessState &m_state;
    Hooks m_hooks;
    QElapsedTimer m_prepareTime;
};

// The command-line run without a window: one report and its session,
// printing on the current printer or into a file, export to files.
class HeadlessSessionActions : public ReportSessionActions
{
public:
    explicit HeadlessSessionActions(ProcessState &state);
    ~HeadlessSessionActions() override;

    void LoadAndFormatReport() override;
    int ReportPageCount() const override;
    void ApplyPrinterOptions() override;
    void PrintReport(const QString &aPages, int aCopies, bool aCollate,
                     bool aStretchPrint) override;
    // Nobody could answer a printer set-up dialog.
    void ShowPrinterSetup() override {}
    void ExportReport(const QString &FileName, int ExpType, const ExportOptions &Options) override;

    TROZedazi &Report() { return *m_report; }
    ReportSession &Session() { return *m_session; }

private:
    // The one export of a run that prints nothing, when its kind can be
    // written while the report is formatted; else none.
    std::unique_ptr<ExportWhileFormatting> ExportAlongside() const;

    ProcessState &m_state;
    std::unique_ptr<TROZedazi> m_report;
    std::unique_ptr<ReportSession> m_session;
    std::unique_ptr<PrintActions> m_print;
    std::unique_ptr<ExportWhileFormatting> m_alongside;
};

// Writes the report's pages to FileName in the export kind (ExportToFile),
// or finishes the export that was written alongside the formatting.
// A failure raises with the export's own message in front.
void ExportReportFile(TROZedazi &report, const QString &FileName, int ExpType,
                      const ExportOptions &Options, ExportWhileFormatting *alongside = nullptr);
