#pragma once

#include "connect/connection_strings.h"

#include <QString>

// A DBName that names a database file or a folder of tables (a relative or
// absolute path, "./" and "..\" included, with or without "<FILE>" or
// "<FOLDER>") is found as every other name a template gives: by the path
// rules of the template's folder, whatever the current folder. The result
// keeps the prefix and names the absolute path. Data source names, server
// names and connection strings come back unchanged.
// A file-like name that matches nothing fails with a ConnectError naming the
// path where the file was expected ("Database file does not exist: ...").
QString ResolveDatabaseName(const QString &dbName, const QString &templateFileName,
                            PrefixEngine engine);

// The path where a relative name is looked for: beside the template, or in
// the current folder when there is no template.
QString ExpectedDatabasePath(const QString &name, const QString &templateFileName);
