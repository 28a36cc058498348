#pragma once

#include "data/dbkinds.h"

#include <QString>

// Connection forms that the engines' own users write, turned into the
// connection string that reaches the same database here:
//   postgresql://user:password@host:port/db?host=/socket  (also postgres://)
//   host=... port=... dbname=... user=...                 (libpq key-value)
//   mysql://user:password@host:port/db                    (also mariadb://)
//   host/port:/path/db.fdb, host:/path/db.fdb, inet://host:port//path/db.fdb
// Empty when the text is none of them.
QString ConnectionStringOfEngineForm(const QString &text);

// A Firebird server name ("host/port:path", "host:path", "inet://...") in
// the form the Firebird client takes; empty for anything else, a local path
// included.
QString FirebirdServerName(const QString &text);

// Why no engine here reads a format and what the user can do instead; Format
// names it for the user (a kind's display name, a provider, a driver).
QString NoEngineMessage(TDBDrv kind, const QString &format);
// A name that is no file, folder, ODBC data source or connection string: on
// the system templates come from it would be a BDE alias.
QString UnknownAliasMessage(const QString &name);
// The database engines that exist only on Windows, by their name in
// DataSourceType ("Oracle", "DBISAM", "Absolute Database").
QString EngineMissingMessage(const QString &engine);
