/*
 * Fixed error texts of the data source, each headed by its own code.
 */
#pragma once

#include <QString>

// The fixed texts of the data source's errors.
namespace DataText {
inline const QString InvalidXmlDescription =
    QStringLiteral("KZR-00001: Invalid XML decsription of the dataset.");
// Texts with %1 are filled in with QString::arg; the CRLF before it puts the value on its own
// line.
inline const QString FolderDoesNotExist = QStringLiteral("KZR-00002: Folder does not exist:\r\n%1");
inline const QString FileDoesNotExist = QStringLiteral("KZR-00003: File does not exist:\r\n%1");
inline const QString InvalidSortOrder = QStringLiteral("KZR-00100: Invalid sort order.");
inline const QString InvalidFilterCondition =
    QStringLiteral("KZR-00101: Invalid filter condition.");
inline const QString SortError = QStringLiteral("KZR-01000: Sort error:\r\n%1");
inline const QString FilterError = QStringLiteral("KZR-01001: Filter error:\r\n%1");
} // namespace DataText
