#pragma once

#include <QString>

// The folder for temporary files: the first of TMPDIR, TMP and TEMP that
// names an existing folder, else /tmp. No trailing separator.
QString TempFolder();

// A new page-store path in the temporary folder: "RPT_", 32 upper-case
// hexadecimal digits of a random GUID, ".tmp". The file is not created.
QString NewPageStorePath();

// Creates a new empty file prefix + random part + suffix in the temporary
// folder, never reusing an existing name, and returns its path. Throws
// FscError when the folder is not writable.
QString CreateUniqueTempFile(const QString &prefix, const QString &suffix);
