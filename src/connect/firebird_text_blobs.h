#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <vector>

// Firebird's QtSql driver hands text BLOBs (BLOB SUB_TYPE TEXT) over as bytes
// in the connection's character set, like binary BLOBs. The catalog tells
// them apart: one entry per column of the executed query, true for a column
// of a table that is a text BLOB, found by the column's name. Columns
// computed by the statement, or renamed by it, stay bytes.
std::vector<bool> FirebirdTextBlobColumns(const QSqlQuery &query, const QSqlDatabase &db);

// The converter name of the connection's character set, from the driver's
// connect options ("ISC_DPB_LC_CTYPE=WIN1251"); the driver's default is UTF8.
QString FirebirdCharacterSet(const QString &connectOptions);

// The bytes of a text BLOB as text in that character set.
QVariant FirebirdBlobText(const QVariant &bytes, const QString &characterSet);
