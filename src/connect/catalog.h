#pragma once

#include "connect/sql_connection.h"

#include <QStringList>

// The tables and views of a connection (system tables on request), as the
// driver names them: "schema.table" outside the default schema.
void ListTables(SqlConnection &connection, QStringList &list, bool withSystemTables);

// Whether the connection knows a table of that name (without case). For
// server kinds, whose tables are owner-qualified, "owner.Name" also matches
// when Name has no owner and owner is the user or the current catalog.
bool TableExists(SqlConnection &connection, const QString &name);

// Whether tables of this kind of database are owner-qualified.
bool HasOwnerQualifiedTables(TDBDrv kind);
