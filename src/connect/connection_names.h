#pragma once

#include "connect/connection_strings.h"
#include "connect/sql_connection.h"

#include <QString>
#include <memory>

// What the connection step and the connection list share about database
// names, connection strings and drivers.
namespace connection_names {

bool Same(const QString &a, const QString &b);
bool Has(const QString &text, const QString &part);
bool IsConnected(const std::shared_ptr<SqlConnection> &connection);
// Template names written on Windows use "\".
QString LocalPath(const QString &name);
QString LowerExtension(const QString &name);
QString FirstKeyValue(const QString &text, const char *key, const char *otherKey);
// A value is read up to its ";": a string's last value needs one too.
QString Terminated(const QString &text);
QString WithoutEnclosingQuotes(const QString &value);
// The connection string without any password key and its value.
QString WithoutPasswordKeys(QString text);
// A message with every password value masked.
QString WithoutPasswords(const QString &message);
// The connection string of a data link file.
QString DataLinkString(const QString &fileName);
// A string whose first part holds no "=" names a data source, as ADO reads it.
QString AsAdoString(const QString &connectionString);
QString Unbraced(QString text);
QString DriverKeyValue(const QString &connectionString);
// The ODBC driver of a data source string, else the Driver= value, else the
// provider text.
QString ConnectionDriverName(const QString &text);
TDBDrv ConnectionDriverKind(const SqlConnection *connection, const QString &connectionString);
TDBDrv FileKind(const QString &fileName);
TDBDrv InterBaseKind(const QString &fileName);
bool IsKnownKind(TDBDrv kind);
// Whether Word occurs in Text with no letter or digit on either side.
bool ContainsWholeWord(const QString &text, const QString &word);
// "wk1" and its kin when a hint names a Lotus format; empty otherwise.
QString LotusWord(const QString &hint);
// Whether a listed driver fits a format hint or database kind.
bool DriverFitsHint(const QString &driver, const QString &hint, TDBDrv entryKind,
                    TDBDrv requestedKind, const QString &databaseName);

} // namespace connection_names
