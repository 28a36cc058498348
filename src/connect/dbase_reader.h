#pragma once

#include "connect/desktop_table.h"

#include <QByteArray>
#include <QString>

// Reads dBASE III, IV and 5 and FoxPro tables (.dbf) with their memo files
// (.dbt, .fpt). Deleted records are left out. Text is decoded in the code
// page the table's header names, else in the fallback (the ANSI code page
// when empty). Damaged or hostile files give a RecordSetError; reading is
// bounded by the size of the files.
class DbaseReader
{
public:
    // The table from the bytes of its .dbf file and of its memo file (empty
    // when it has none).
    static DesktopTable Read(const QByteArray &table, const QByteArray &memo,
                             const QString &fallbackCodePage = QString());
    // The table of a .dbf file, with the memo file beside it when there is one.
    static DesktopTable ReadFile(const QString &path, const QString &fallbackCodePage = QString());
    // The code page (a number usable by the code page helpers) that a
    // header's language driver byte stands for; 0 when it names none.
    static int CodePageOfLanguageDriver(unsigned char id);
};
