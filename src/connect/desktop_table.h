#pragma once

#include "platform/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// A table read whole from a desktop file: the field definitions and one row
// of values per record, a null QVariant for a null value.
struct DesktopTable
{
    std::vector<FieldDef> Fields;
    std::vector<std::vector<QVariant>> Rows;
};

// The file of a table in a folder: the table name as a file name ("a.csv"),
// in the form with "#" for the extension's dot ("a#csv"), or without an
// extension, trying the given ones in order. Brackets around the name and
// folders before it are dropped; names compare without case, as on the
// system the tables come from. Only files of the given extensions count.
// Empty when there is none.
QString FindTableFile(const QString &folder, const QString &tableName,
                      const QStringList &extensions);

// A table name without enclosing brackets, quotes or folders.
QString BareTableName(QString name);
// The file of that name in the folder, compared without case; empty when none.
QString FindFileInFolder(const QString &folder, const QString &fileName);
// The tables of a folder in the form Jet lists them ("sales#csv"), in name
// order, for the files of the given extensions (".csv").
QStringList FolderTableNames(const QString &folder, const QStringList &extensions);
