#pragma once

// The process-wide values of the shell: what the command-line switches set
// and the flags of an unattended run. They live for the whole process and are
// touched only on the main thread. Header-only so that the printing step and
// the report session can read them without linking the shell.

#include "export/export_options.h"

#include <QChar>
#include <QString>
#include <QStringList>

// The export options a command line starts from: the last page is the end.
inline ExportOptions CommandLineExportDefaults()
{
    ExportOptions options;
    options.ExportPageEnd = -1;
    return options;
}

struct TCommandLineOptions
{
    QString UserName;
    QString Password;
    QString StaticPassword;
    QString PrinterName;
    QString PaperSizeName;
    QString PaperSourceName;

    QString ExportFileName;
    QString ExportFormat;
    // ExportPageEnd -1 stands for the last page.
    ExportOptions Export = CommandLineExportDefaults();

    bool PrintRequested = false;
    bool ExportRequested = false;
    QString Pages; // empty: all pages
    int Copies = 1;
    bool Collate = false;
    bool StretchPrint = false;
    int DuplexMode = 0; // 0 printer default, 1 simplex, 2 horizontal, 3 vertical
    bool CloseWhenDone = false;

    bool operator==(const TCommandLineOptions &) const = default;

    // Every command line starts from fresh export options; the other fields
    // keep what an earlier command line of the process gave them.
    void ResetExportOptions()
    {
        const TCommandLineOptions initial;
        ExportFileName = initial.ExportFileName;
        ExportFormat = initial.ExportFormat;
        Export = initial.Export;
    }
};

struct ProcessState
{
    TCommandLineOptions CommandLineOptions;

    // A run started from the command line is in progress.
    bool UnattendedRun = false;
    // The window is being closed by /closewhendone: no settings are written back.
    bool ClosingAfterRun = false;
    // /minimize was given: the window stays off-screen until a message needs it.
    bool MinimizedRun = false;
    // The BDE engine is installed; never on Linux.
    bool BDEAvailable = false;
    // Full name of the file the opening step is to open.
    QString CurrentFileName;
    // Cleared by Esc; formatting and printing stop at their next check.
    bool KeepRunning = false;
    // The print mode last chosen in the own print dialog; quick print uses it too.
    bool StretchPrintMode = false;

    // Where the per-user settings live, fixed at start.
    QString SettingsRoot;

    // Switches that the main window applies to its buttons.
    bool DisableOpening = false;
    bool DisableExporting = false;
    bool DisableEditing = false;

    // The process's arguments, argument 0 being the program file. The opening,
    // printing and query-parameter steps read their own switches from here
    // (/changedb=, /printtofile=, /queryparam_, /querymacro_).
    QStringList Arguments;

    // A failure was reported during the command-line run; the exit code is then 1.
    bool RunFailed = false;

    void Reset() { *this = ProcessState(); }
};

// The one record of the process.
inline ProcessState &Process()
{
    static ProcessState state;
    return state;
}
