#pragma once

#include <QString>

struct ExportOptions;
struct ProcessState;

// What the command-line run needs of the main window and its report session:
// opening and formatting, printing, export, and the window's own furniture.
// The window implements it; tests replace it with a fake. Until the window,
// the print job and the exporters exist, DefaultSessionActions stands in.
class ReportSessionActions
{
public:
    virtual ~ReportSessionActions() = default;

    // Opens CurrentFileName, formats it, and at the end of formatting calls
    // RunUnattendedActions (shell/unattended.h). A refusal or cancellation
    // returns early without an error; a failure throws.
    virtual void LoadAndFormatReport() = 0;
    // Pages of the formatted report.
    virtual int ReportPageCount() const = 0;

    // Printer, duplex mode and paper source from the command line.
    virtual void ApplyPrinterOptions() = 0;
    virtual void PrintReport(const QString &aPages, int aCopies, bool aCollate,
                             bool aStretchPrint) = 0;
    // The system's printer set-up dialog; its answer is not examined.
    virtual void ShowPrinterSetup() = 0;

    virtual void ExportReport(const QString &FileName, int ExpType,
                              const ExportOptions &Options) = 0;

    // The main window. Without one (headless, or before it exists) these do nothing.
    // Builds the window; with /minimize it is kept off-screen and minimized.
    virtual void CreateMainWindow(bool /*minimized*/) {}
    // Puts a minimized run's window back on the screen and in front.
    virtual void RestoreMinimizedWindow() {}
    // Closes the window at the end of a /closewhendone run.
    virtual void CloseMainWindow() {}
    // Runs the message loop until the window is closed; false when there is no
    // window to keep the process alive.
    virtual bool RunMainWindow() { return false; }
};

// Stands in for the parts that later work fills: it reports what the command
// line asked for, and a print or export fails with a clear message.
class DefaultSessionActions : public ReportSessionActions
{
public:
    explicit DefaultSessionActions(ProcessState &state) : m_state(state) {}

    // Checks that the file can be read, writes the file and the options to
    // standard output, then runs the unattended actions.
    void LoadAndFormatReport() override;
    int ReportPageCount() const override { return 0; }
    // Nothing to apply while there is no printing.
    void ApplyPrinterOptions() override {}
    void PrintReport(const QString &aPages, int aCopies, bool aCollate,
                     bool aStretchPrint) override;
    // Without printing there is no printer to set up.
    void ShowPrinterSetup() override {}
    void ExportReport(const QString &FileName, int ExpType, const ExportOptions &Options) override;

private:
    ProcessState &m_state;
};
