#pragma once

#include <QString>

struct ProcessState;
class ReportSessionActions;

// Export kinds that a command line can ask for (the ExpType of ExportReport).
namespace ExpType {
constexpr int Text = 0;
constexpr int Html = 1;
constexpr int Spreadsheet = 2;
constexpr int Static = 10;
constexpr int Bmp = 20;
constexpr int Jpeg = 22;
constexpr int Emf = 23;
constexpr int Gif = 24;
constexpr int Png = 25;
constexpr int Pdf = 30;
} // namespace ExpType

// The export kind of /exportformat=, compared with case; when that names no
// kind, the kind that the extension of the export file name implies.
int ExportKindFor(const QString &ExportFormat, const QString &ExportFileName);

// ExportPageEnd after range resolution: -1 becomes the page count, and an end
// before the start becomes the start. The start is not limited.
int ResolvedExportPageEnd(int ExportPageStart, int ExportPageEnd, int PageCount);

// Called by the report session at the end of a completed formatting: applies
// the printer options, prints, exports and closes the window as the command
// line asked. Does nothing unless an unattended run asked for printing or export.
// Whatever happens, the run and its requests are cleared afterwards; a failure
// is marked in the process state and passed on.
void RunUnattendedActions(ProcessState &state, ReportSessionActions &actions);
