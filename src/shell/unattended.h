#pragma once

#include "export/export_options.h"

#include <QString>

struct ProcessState;
class ReportSessionActions;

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
