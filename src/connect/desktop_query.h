#pragma once

#include "connect/sql_connection.h"
#include "platform/memory_recordset.h"

#include <QString>
#include <QStringList>
#include <vector>

// A SELECT reduced to what a folder of text or dBASE tables answers: one
// table, every field or a list of fields (with AS names), a WHERE condition
// and an ORDER BY list.
struct DesktopSelect
{
    struct Output
    {
        QString Source;
        QString Name;
    };
    QString Table;
    std::vector<Output> Fields; // empty: every field
    QString Filter;             // the condition in the record sets' filter syntax
    QString Sort;               // the order in their sort syntax
};

// Throws RecordSetError saying what such a folder cannot do.
DesktopSelect ParseDesktopSelect(const QString &command);

// Reads what a command asks of a folder reader connection into the record
// set: a table name (table commands) or a SELECT, its parameters put in as
// values.
void ReadFolderQuery(MemoryRecordSet &target, const SqlSettings &settings, const QString &command,
                     bool tableCommand, const std::vector<RecordSetParam> &params);

// The file extensions of the tables a folder reader driver reads.
QStringList FolderReaderExtensions(const QString &driver);
