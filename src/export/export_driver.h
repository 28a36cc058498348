#pragma once

#include "export/export_options.h"

#include <QString>

class TROZedazi;

// Writes the pages of the report's complete store to FileName in the
// export kind: document kinds and the static report file through
// ExportDocument, picture kinds through their own writer. Raises with the
// writer's message when the kind has no writer or the file fails.
void ExportToFile(TROZedazi &report, const QString &FileName, int ExpType,
                  const ExportOptions &Options);
