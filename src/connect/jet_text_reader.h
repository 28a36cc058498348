#pragma once

#include "connect/desktop_table.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <vector>

enum class TextLayout
{
    CsvDelimited,
    TabDelimited,
    Delimited, // by the format's own character
    FixedLength
};

// A column that the folder's schema.ini types: "ColN=Name Type [Width n]".
struct TextColumnSpec
{
    QString Name;
    TFieldType Type = ftString;
    int Width = 0;
};

// How one text file is laid out: the connection's defaults, then its
// section in schema.ini.
struct TextFormat
{
    TextLayout Layout = TextLayout::CsvDelimited;
    QChar Delimiter = u',';
    QChar TextDelimiter = u'"'; // null: values are never quoted
    bool Header = true;
    // A code page name or number, "UTF-8", "Unicode"; empty for the ANSI one.
    QString CodePage;
    // A date format as schema.ini writes it ("dd.mm.yyyy hh:nn"); empty to
    // recognise ISO and the common forms.
    QString DateTimeFormat;
    QChar DecimalSymbol = u'.';
    int MaxScanRows = 0; // rows that decide a column's guessed type; 0 for all
    std::vector<TextColumnSpec> Columns;
};

// Delimited and fixed-width text files of a folder as tables, the table name
// being the file name ("sales.csv" or "sales#csv"; without an extension the
// text extensions are tried). Columns without a type in schema.ini get one
// guessed from their values: Integer, Double, DateTime or Text. Empty values
// are null.
class JetTextReader
{
public:
    // The connection's Extended Properties may set defaults for every file:
    // "Text;HDR=No;FMT=Delimited(;);CharacterSet=65001".
    JetTextReader(const QString &folder, const QString &extendedProperties = QString());

    // The extensions of text tables, in the order a name without one tries them.
    static const QStringList &Extensions();

    // Throws RecordSetError when the table's file is missing or unreadable.
    DesktopTable ReadTable(const QString &tableName) const;
    // The file that a table name stands for; empty when there is none.
    QString TableFile(const QString &tableName) const;
    // The layout of a file of the folder: the defaults and its schema.ini section.
    TextFormat FormatOf(const QString &fileName) const;

    // The table in a file's bytes.
    static DesktopTable Parse(const QByteArray &bytes, const TextFormat &format);
    // Applies a schema.ini's section for fileName to a format.
    static void ApplySchema(const QString &schemaText, const QString &fileName, TextFormat &format);
    // A date format as schema.ini writes it, in the form QDateTime reads.
    static QString QtDateTimeFormat(const QString &jetFormat);

private:
    QString m_folder;
    TextFormat m_defaults;
};
