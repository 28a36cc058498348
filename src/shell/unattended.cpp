/*
 * Carries out the printing and export that the command line asked for, once a formatting has
 * completed. RunUnattendedActions checks the run flags in the process state. It then calls the
 * session's actions in a fixed order: printer options, print, export, and finally closing the
 * window. Export picks the kind through ExportKindFor and the last page through
 * ResolvedExportPageEnd before handing both to the session. ClearRun resets the run and its
 * requests on the success path and on the failure path, so a later formatting does not repeat
 * them.
 */
#include "shell/unattended.h"

#include "shell/process_state.h"
#include "shell/session_actions.h"

#include <array>

namespace {

// One row of the table: two /exportformat= names, two file extensions with their dots, and the
// export kind they stand for.
struct ExportKindNames
{
    const char *Format1;
    const char *Format2;
    const char *Extension1;
    const char *Extension2;
    int Kind;
};

// Text is what anything else becomes, so it has no extension of its own.
constexpr std::array<ExportKindNames, 8> ExportKinds{{
    {"HTM", "HTML", ".htm", ".html", ExportType::Html},
    {"XLS", "EXCEL", ".xls", ".xls", ExportType::Spreadsheet},
    {"XLSX", "XLSX", ".xlsx", ".xlsx", ExportType::Workbook},
    {"STT", "STATIC", ".stt", ".stt", ExportType::Static},
    {"BMP", "BITMAP", ".bmp", ".dib", ExportType::Bmp},
    {"JPG", "JPEG", ".jpg", ".jpeg", ExportType::Jpeg},
    {"EMF", "METAFILE", ".emf", ".wmf", ExportType::Emf},
    {"TXT", "TEXT", nullptr, nullptr, ExportType::Text},
}};

// The extension with its dot, taken from the last part of the path; empty when there is none.
QString ExtensionOf(const QString &FileName)
{
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name: "out.d/report" gives an empty
    // extension, while "out/report.HTM" gives ".HTM".
    if (dot < 0 || dot < FileName.lastIndexOf(QLatin1Char('/')))
        return QString();
    return FileName.mid(dot);
}

void ClearRun(ProcessState &state)
{
    state.UnattendedRun = false;
    state.CommandLineOptions.PrintRequested = false;
    state.CommandLineOptions.ExportRequested = false;
    state.CommandLineOptions.PrinterName.clear();
}

void Export(TCommandLineOptions &o, ReportSessionActions &actions)
{
    // The kind comes from the format name when it names one, else from the file's extension.
    const int kind = ExportKindFor(o.ExportFormat, o.ExportFileName);
    ExportOptions &options = o.Export;
    // The resolved end is written back into the options that ExportReport receives; with an end of
    // -1 and a 12-page report it becomes 12.
    options.ExportPageEnd = ResolvedExportPageEnd(options.ExportPageStart, options.ExportPageEnd,
                                                  actions.ReportPageCount());
    actions.ExportReport(o.ExportFileName, kind, options);
}

} // namespace

int ExportKindFor(const QString &ExportFormat, const QString &ExportFileName)
{
    // Names are compared exactly, so "html" in lower case names no kind and falls through to the
    // extension check.
    for (const auto &names : ExportKinds) {
        if (ExportFormat == QLatin1String(names.Format1) ||
            ExportFormat == QLatin1String(names.Format2))
            return names.Kind;
    }
    // The extension is lowered, so "a.JPEG" gives ".jpeg", which matches the Jpeg row's second
    // extension.
    const QString extension = ExtensionOf(ExportFileName).toLower();
    for (const auto &names : ExportKinds) {
        // The Text row has no extensions and is skipped; an unknown extension, or none, ends at
        // Text.
        if (names.Extension1 && (extension == QLatin1String(names.Extension1) ||
                                 extension == QLatin1String(names.Extension2)))
            return names.Kind;
    }
    return ExportType::Text;
}

int ResolvedExportPageEnd(int ExportPageStart, int ExportPageEnd, int PageCount)
{
    if (ExportPageEnd == -1)
        return PageCount;
    if (ExportPageEnd < ExportPageStart)
        return ExportPageStart;
    return ExportPageEnd;
}

void RunUnattendedActions(ProcessState &state, ReportSessionActions &actions)
{
    TCommandLineOptions &o = state.CommandLineOptions;
    // This early return leaves the state untouched, so nothing is cleared.
    if (!state.UnattendedRun || !(o.PrintRequested || o.ExportRequested))
        return;
    try {
        actions.ApplyPrinterOptions();
        if (o.PrintRequested)
            actions.PrintReport(o.Pages, o.Copies, o.Collate, o.StretchPrint);
        if (o.ExportRequested)
            Export(o, actions);
        // The window closes only after the print and export have both returned without throwing.
        if (o.CloseWhenDone) {
            state.ClosingAfterRun = true;
            actions.CloseMainWindow();
        }
    } catch (...) {
        state.RunFailed = true;
        ClearRun(state);
        // The run is cleared before the exception goes on, so the failure is marked but not
        // retried.
        throw;
    }
    ClearRun(state);
}
