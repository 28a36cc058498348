#pragma once

#include <QString>

class TROZedazi;

// Writes pages first..last of the report's complete store to a PDF file, one
// PDF page per report page at the report's paper size and orientation: text
// as real text in embedded font subsets, shapes as vectors, pictures at
// their own resolution. The document information carries the report's
// DocTitle and Author. Throws FscError with the system's texts.
void ExportPdf(TROZedazi &report, const QString &fileName, int firstPage, int lastPage);
