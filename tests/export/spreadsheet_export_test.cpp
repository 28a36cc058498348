// The spreadsheet writers on entries made by hand: the BIFF records cell
// by cell, what counts as a number or a date, and the workbook's cells as
// its worksheet XML holds them.
#include "export/spreadsheet_cells.h"
#include "export/spreadsheet_writer.h"
#include "export/workbook_writer.h"
#include "expr/functions_format.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Builds a text entry at a grid column; rowChange makes it start a new row, and the writers then
// count columns from 0 again.
ExportEntry Text(const QString &text, int column, bool rowChange = false)
{
    ExportEntry e;
    e.Kind = 101;
    e.Text = text;
    e.Column = column;
    e.RowChange = rowChange;
    return e;
}

// A check box carries no text; the writers print it as T or F.
ExportEntry Box(bool checked, int column)
{
    ExportEntry e = Text(QString(), column);
    e.Kind = 107;
    e.IsCheckBox = true;
    e.Checked = checked;
    return e;
}

// Drives either writer in the order the writers take calls: StartDocument, then for each page
// StartPage, its entries and FinishPage, with PageBreak between pages but not before the first,
// then FinishDocument.
template <typename Writer>
QByteArray Write(Writer &writer, const std::vector<std::vector<ExportEntry>> &pages)
{
    QByteArray out;
    writer.StartDocument(out);
    for (size_t page = 0; page < pages.size(); ++page) {
        if (page > 0)
            writer.PageBreak(out);
        writer.StartPage(out);
        for (const ExportEntry &e : pages[page])
            writer.Entry(e, out);
        writer.FinishPage(out);
    }
    writer.FinishDocument(out);
    return out;
}

// The records as readable lines: "blank r,c", "number r,c=v", "text r,c=t".
QStringList Records(const QByteArray &stream)
{
    // Each record is a little-endian 16-bit type and 16-bit length followed by that many data
    // bytes; cell records begin with a row and a column word.
    QStringList lines;
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(stream.constData() + at);
    };
    // The loop stops once fewer than four bytes remain and steps over each record by its header
    // plus its stated length.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(at);
        const quint16 length = u16(at + 2);
        const qsizetype data = at + 4;
        const QString cell = QStringLiteral("%1,%2").arg(u16(data)).arg(u16(data + 2));
        switch (type) {
        case 0x0809:
            lines << QStringLiteral("bof %1").arg(u16(data + 2), 0, 16);
            break;
        case 0x0042:
            lines << QStringLiteral("codepage %1").arg(u16(data));
            break;
        case 0x0201:
            lines << "blank " + cell;
            break;
        case 0x0203:
            lines << "number " + cell + "=" +
                         QString::number(qFromLittleEndian<double>(stream.constData() + data + 6));
            break;
        case 0x0204:
            lines << "text " + cell + "=" +
                         QString::fromLatin1(stream.mid(data + 8, u16(data + 6)));
            break;
        case 0x000A:
            lines << "eof";
            break;
        default:
            lines << QStringLiteral("unknown %1").arg(type, 0, 16);
        }
        at = data + length;
    }
    return lines;
}

// Hands the given separators and short date format to a FormatSettingsScope held as long as the
// object lives, so the cells are parsed under these conventions.
class Locale
{
public:
    Locale(QChar decimal, QChar thousands, const QString &shortDate, QChar dateSeparator)
        : m_scope(Settings(decimal, thousands, shortDate, dateSeparator))
    {
    }

private:
    static TFormatSettings Settings(QChar decimal, QChar thousands, const QString &shortDate,
                                    QChar dateSeparator)
    {
        TFormatSettings s;
        s.DecimalSeparator = decimal;
        s.ThousandSeparator = thousands;
        s.ShortDateFormat = shortDate;
        s.DateSeparator = dateSeparator;
        return s;
    }
    FormatSettingsScope m_scope;
};

TEST(SpreadsheetStream, CellRecordsOnTheGrid)
{
    const QByteArray saved = qgetenv("FOLIOSCOPE_CODEPAGE");
    qputenv("FOLIOSCOPE_CODEPAGE", "1252");
    // Comma is the decimal separator and point the thousands separator: "12,5" is 12.5 and
    // "1.250,40" is 1250.4, while "1.5" and "1.25" are not groupings of three digits and stay
    // text.
    Locale locale(',', '.', "dd/mm/yyyy", '.');
    const QString longText(300, QLatin1Char('x'));
    struct Case
    {
        const char *Name;
        std::vector<std::vector<ExportEntry>> Pages;
        QStringList Cells;
    };
    const Case cases[] = {
        {"a word at column 0 and a number at column 3",
         {{Text("Word", 0), Text("12,5", 3)}},
         {"text 0,0=Word", "blank 0,1", "blank 0,2", "number 0,3=12.5"}},
        {"a first entry at column 2 on page 2",
         {{Text("a", 0)}, {Text("b", 2)}},
         {"text 0,0=a", "blank 1,0", "blank 1,1", "text 1,2=b"}},
        {"a later entry on the row skips the cell the previous one holds",
         {{Text("a", 0), Text("b", 1), Text("c", 3)}},
         {"text 0,0=a", "text 0,1=b", "blank 0,2", "text 0,3=c"}},
        {"two entries in one grid cell write two records",
         {{Text("a", 1), Text("b", 1)}},
         {"blank 0,0", "text 0,1=a", "text 0,1=b"}},
        {"a row change starts at column 0",
         {{Text("a", 2), Text("b", 1, true)}},
         {"blank 0,0", "blank 0,1", "text 0,2=a", "blank 1,0", "text 1,1=b"}},
        {"a long text is written whole", {{Text(longText, 0)}}, {"text 0,0=" + longText}},
        {"check boxes as T and F", {{Box(true, 0), Box(false, 1)}}, {"text 0,0=T", "text 0,1=F"}},
        {"grouped thousands are numbers, a point is not the decimal here",
         {{Text("1.250,40", 0), Text("1.5", 1), Text("1.25", 2)}},
         {"number 0,0=1250.4", "text 0,1=1.5", "text 0,2=1.25"}},
    };
    for (const Case &c : cases) {
        SpreadsheetDocumentWriter writer;
        // Every stream opens with the same two records and ends with eof; only the cells between
        // them differ.
        QStringList expected{"bof 10", "codepage 1252"};
        expected << c.Cells << "eof";
        EXPECT_EQ(Records(Write(writer, c.Pages)), expected) << c.Name;
    }
    // A UTF-8 system writes its legacy page: readers of the stream know no UTF-8.
    qputenv("FOLIOSCOPE_CODEPAGE", "65001");
    // é exists in code page 1252 and is written as 0xE9, while Ω does not and becomes "?", which
    // Outcome counts as one replacement.
    SpreadsheetDocumentWriter utf8System;
    EXPECT_EQ(
        Records(Write(utf8System, {{Text(QString::fromUtf8("\xc3\xa9 \xce\xa9"), 0)}})),
        (QStringList{"bof 10", "codepage 1252", QString::fromLatin1("text 0,0=\xE9 ?"), "eof"}));
    EXPECT_EQ(utf8System.Outcome().ReplacedCharacters, 1);
    // Restores the variable as it was before the test, or removes it if it was unset.
    if (saved.isNull())
        qunsetenv("FOLIOSCOPE_CODEPAGE");
    else
        qputenv("FOLIOSCOPE_CODEPAGE", saved);
}

// Point is the decimal separator and comma groups thousands; a group must hold three digits, so
// "1,25", "12,3456.0", ",123" and "1,,234" stay text, spaces around a number are trimmed, and
// overflow, INF and NaN are refused.
TEST(SpreadsheetCells, NumbersAndDates)
{
    Locale locale('.', ',', "M/d/yyyy", '/');
    struct NumberCase
    {
        QString Text;
        std::optional<double> Number;
    };
    const NumberCase numbers[] = {
        {"1250.40", 1250.4}, {" -3 ", -3.0},    {"1,250.40", 1250.4}, {"-12,345,678", -12345678.0},
        {"1,25", {}},        {"12,3456.0", {}}, {",123", {}},         {"1,,234", {}},
        {"Quarter 1", {}},   {"", {}},          {"1e3", 1000.0},      {"1e999", {}},
        {"INF", {}},         {"NaN", {}},
    };
    for (const NumberCase &c : numbers)
        EXPECT_EQ(SpreadsheetNumber(c.Text), c.Number) << c.Text.toStdString();

    // Under M/d/yyyy, "12/13/2026" is December 13; the 12-hour time 6:30 PM becomes 18:30.
    EXPECT_EQ(SpreadsheetDate("12/13/2026"), KzFormat::EncodeDateTime(2026, 12, 13));
    EXPECT_EQ(SpreadsheetDate("12/13/2026 6:30:00 PM"),
              KzFormat::EncodeDateTime(2026, 12, 13, 18, 30));
    EXPECT_FALSE(SpreadsheetDate("6:30:00 PM")) << "a time alone is no date";
    EXPECT_FALSE(SpreadsheetDate("Quarter 1"));
    EXPECT_EQ(SpreadsheetDateFormat(false), "m/d/yyyy");
    EXPECT_EQ(SpreadsheetDateFormat(true), "m/d/yyyy hh:mm:ss");
}

// Prints one member of the archive through the external unzip tool; if the tool is missing or
// fails, the result is an empty string.
QString Unzipped(const QString &zip, const QString &member)
{
    QProcess unzip;
    unzip.start("unzip", {"-p", zip, member});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// In shared-strings mode texts go to sharedStrings.xml and cells refer to them with t="s"; in
// constant-memory mode texts stay inside the sheet.
TEST(Workbook, CellsOfTheSheetInBothModes)
{
    Locale locale('.', ',', "M/d/yyyy", '/');
    QTemporaryDir dir;
    for (const bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "constant memory" : "shared strings");
        const QString file = dir.filePath(constantMemory ? "large.xlsx" : "small.xlsx");
        QFile::remove(file);
        {
            WorkbookDocumentWriter writer(file, "Sales", "Ann", constantMemory);
            writer.SetColumns({0, 70, 210});
            ExportEntry last = Text("Total", 2);
            last.Right = 280;
            // "1,250.40" starts row 2 at column 1, cell B2, and becomes 1250.4; the date after it
            // lands in C2 with style 1 as day count 46369.
            Write(writer, {{Text("Month", 0), Text("Amount", 1), Text("1,250.40", 1, true),
                            Text("12/13/2026", 2)},
                           {Text("A & <B>", 0), last, Box(true, 1)}});
            // Commit runs while the writer still exists; the scope then ends before unzip reads
            // the file.
            writer.Commit();
        }
        const QString sheet = Unzipped(file, "xl/worksheets/sheet1.xml");
        EXPECT_TRUE(sheet.contains("<col min=\"1\" max=\"1\" width=\"10.")) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains("<c r=\"B2\"><v>1250.4</v></c>")) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains("<c r=\"C2\" s=\"1\"><v>46369</v></c>")) << sheet.toStdString();
        const QString strings = constantMemory ? sheet : Unzipped(file, "xl/sharedStrings.xml");
        for (const char *text : {"Month", "Amount", "A &amp; &lt;B&gt;", "Total", "T"})
            EXPECT_TRUE(strings.contains(QString(">%1<").arg(text))) << text;
        EXPECT_EQ(sheet.contains("t=\"s\""), !constantMemory);
        EXPECT_TRUE(Unzipped(file, "xl/styles.xml").contains("formatCode=\"m/d/yyyy\""));
        EXPECT_TRUE(Unzipped(file, "docProps/core.xml").contains("<dc:title>Sales</dc:title>"));
        // No file with ".xlsx." in its name may remain beside the workbook.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(".xlsx.").size(), 0)
            << "no temporary file is left";
        QFile plain(dir.filePath("plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        // A freshly created plain file gives the permissions any new file gets here, which the
        // workbook must match.
        EXPECT_EQ(QFileInfo(file).permissions(), plain.permissions())
            << "others may read the workbook as they may any new file";
    }
}

// Without Commit, the writer's end must leave the directory empty, with neither the workbook nor
// any temporary file in it.
TEST(Workbook, AnUncommittedWorkbookLeavesNoFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("dropped.xlsx");
    {
        WorkbookDocumentWriter writer(file, "", "", true);
        Write(writer, {{Text("a", 0)}});
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
