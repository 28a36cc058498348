#pragma once

#include "export/export_document.h"
#include "export/export_options.h"

#include <QString>

class TROZedazi;

// Writes the pages of the report's complete store to FileName in the
// export kind: document kinds and the static report file through
// ExportDocument, picture kinds through their own writer. Raises with the
// writer's message when the kind has no writer or the file fails. Tells
// which code page the text went out in and what it could not hold.
EncodingOutcome ExportToFile(TROZedazi &report, const QString &FileName, int ExpType,
                             const ExportOptions &Options);
