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
// system the tables come from. Empty when there is none.
QString FindTableFile(const QString &folder, const QString &tableName,
                      const QStringList &extensions);
