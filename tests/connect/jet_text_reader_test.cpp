/*
 * Tests JetTextReader, which turns text files into DesktopTable values, by comparing each result
 * with the one-line form built in jet_table_text.h. Parse cases start from a default TextFormat
 * and adjust it per case. Folder cases read the files under the test data folders. They check name
 * lookup, connection-property defaults, the data-line limit, and how schema.ini date formats map
 * to Qt's.
 */
#include "connect/jet_text_reader.h"
#include "jet_table_text.h"
#include "platform/input_limits.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// TEST_DATA_DIR is a string literal pasted before the relative path at compile time.
const QString SchemaFolder = QStringLiteral(TEST_DATA_DIR "/jet/schema");
const QString PlainFolder = QStringLiteral(TEST_DATA_DIR "/jet/plain");

// Expected strings hold each field's type as a number. The typed-columns case shows the codes:
// ftInteger 3, ftSmallint 2, ftFloat 6 and ftBoolean 5. The typed date case gives 11 for
// ftDateTime.
TEST(JetTextParse, GuessesTypesAndReadsDelimitedValues)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // setUp may be null, which leaves the default format; the cases show it is
        // comma-delimited, with a header and a double-quote text delimiter.
        std::function<void(TextFormat &)> setUp;
        QString expected;
    } cases[] = {
        {"types guessed from every row", "A,B,C,D\n1,2.5,2024-01-02,x\n2,3,2024-02-03 10:20,y\n",
         nullptr, "A:3,B:6,C:11,D:1|1|2.5|2024-01-02|x|2|3|2024-02-03 10:20:00|y"},
        {"a value beyond 32 bits makes the column Double", "N\n1\n3000000000\n", nullptr,
         "N:6|1|3000000000"},
        {"one text value makes the column Text, numbers keep their digits", "N\n007\nabc\n",
         nullptr, "N:1|007|abc"},
        {"a number among dates makes Text", "D\n2024-01-02\n12\n", nullptr, "D:1|2024-01-02|12"},
        {"quotes hold delimiters, doubled quotes and line breaks",
         "T,U\n\"a,b\",\"say \"\"hi\"\"\"\n\"two\r\nlines\",x\n", nullptr,
         "T:1,U:1|a,b|say \"hi\"|two\r\nlines|x"},
        {"empty values are null and short rows are filled", "A,B,C\n1,,3\n4\n", nullptr,
         "A:3,B:1,C:3|1|~|3|4|~|~"},
        {"unnamed header columns are numbered", "A,,C\n1,2,3\n", nullptr, "A:3,F2:3,C:3|1|2|3"},
        {"blank lines and a missing last line break", "A\n\n1\n   \n2", nullptr, "A:3|1|2"},
        {"without a header the columns are F1.. as wide as the widest row", "1,2\n3,4,5\n",
         [](TextFormat &f) { f.Header = false; }, "F1:3,F2:3,F3:3|1|2|~|3|4|5"},
        {"own delimiter and decimal comma", "Name;Price\nx;1,5\ny;1.234,5\n",
         [](TextFormat &f) {
             f.Layout = TextLayout::Delimited;
             f.Delimiter = u';';
             // With ',' as the decimal symbol, the '.' in "1.234,5" is taken as a grouping mark,
             // so the value reads 1234.5.
             f.DecimalSymbol = u',';
         },
         "Name:1,Price:6|x|1.5|y|1234.5"},
        {"no text delimiter keeps the quotes", "A\n\"q\"\n",
         [](TextFormat &f) { f.TextDelimiter = QChar(); }, "A:1|\"q\""},
        {"tabs", "A\tB\nx y\t2\n", [](TextFormat &f) { f.Layout = TextLayout::TabDelimited; },
         "A:1,B:3|x y|2"},
        {"a UTF-8 byte order mark wins over the ANSI code page", "\xEF\xBB\xBFN\n\xC5\xBD\n",
         nullptr, QString::fromUtf8("N:1|\xC5\xBD")},
        {"ANSI is the configured code page", "N\n\xE9\n", nullptr, QString::fromUtf8("N:1|é")},
        {"typed columns convert and unreadable values become null", "A,B,C,D\nx,12,y,1\n",
         [](TextFormat &f) {
             // Given columns override the header names and type guessing. "x" is no integer and
             // "y" no float, so both read null, while "1" reads as True.
             f.Columns = {{"Id", ftInteger, 0},
                          {"Qty", ftSmallint, 0},
                          {"W", ftFloat, 0},
                          {"On", ftBoolean, 0}};
         },
         "Id:3,Qty:2,W:6,On:5|~|12|~|True"},
        {"a date format of schema.ini", "D\n31.12.2023 23:59\n",
         [](TextFormat &f) { f.DateTimeFormat = "dd.mm.yyyy hh:nn"; }, "D:11|2023-12-31 23:59:00"},
        {"time parts left out of a formatted date read as midnight", "D\n31.12.2023\n",
         [](TextFormat &f) { f.DateTimeFormat = "dd.mm.yyyy hh:nn"; }, "D:11|2023-12-31"},
        {"two-digit years fall in 1930..2029", "D\n01/02/29\n01/02/30\n",
         [](TextFormat &f) { f.DateTimeFormat = "dd/mm/yy"; }, "D:11|2029-02-01|1930-02-01"},
        {"a date that does not exist is null in a typed column", "D\n31.02.2024\n29.02.2024\n",
         [](TextFormat &f) {
             // Only the second value is a day that exists, so the typed column keeps it and turns
             // the first into null instead of failing.
             f.DateTimeFormat = "dd.mm.yyyy";
             f.Columns = {{"D", ftDateTime, 0}};
         },
         "D:11|~|2024-02-29"},
        {"guessed dates of the common layouts", "D\n1/2/2024 3:04 PM\n5.6.2024 7:08\n2024/12/1\n",
         nullptr, "D:11|2024-01-02 15:04:00|2024-06-05 07:08:00|2024-12-01"},
        {"an empty file has no fields", "", nullptr, ""},
    };
    for (const Case &c : cases) {
        // A fresh format for each case, so one case's setUp never carries into the next.
        TextFormat format;
        if (c.setUp)
            c.setUp(format);
        EXPECT_EQ(TableText(JetTextReader::Parse(c.bytes, format)), c.expected) << c.what;
    }
}

TEST(JetTextParse, HostileInputStaysBounded)
{
    // A line of many thousand delimiters followed by short lines must not
    // pad every row to its width.
    QByteArray bytes = QByteArray(20000, ',') + '\n';
    for (int i = 0; i < 1000; ++i)
        bytes += "1\n";
    const DesktopTable table = JetTextReader::Parse(bytes, TextFormat());
    // The header line gives 20001 cells, yet the table stops at 255 fields, and each short line
    // still makes one record.
    EXPECT_EQ(table.Fields.size(), 255u);
    EXPECT_EQ(table.Rows.size(), 1000u);

    // An unclosed quote runs to the end of the file and stops there.
    const DesktopTable open = JetTextReader::Parse("A\n\"never closed\n1\n", TextFormat());
    ASSERT_EQ(open.Rows.size(), 1u);
    // The open quote takes in the line breaks and the "1" line, and ends at the end of input as
    // one cell.
    EXPECT_EQ(open.Rows[0][0].toString(), "never closed\n1\n");

    TextFormat fixed;
    fixed.Layout = TextLayout::FixedLength;
    // A FixedLength format with no columns set makes Parse throw RecordSetError.
    EXPECT_THROW(JetTextReader::Parse("abc\n", fixed), RecordSetError);
}

TEST(JetTextFolder, SchemaIniSectionsSetLayoutTypesAndCodePages)
{
    struct Case
    {
        const char *table;
        QString expected;
    } cases[] = {
        {"people#txt", QString::fromUtf8("Id:3,Full Name:1,Born:11,Score:6,Member:5"
                                         "|1|Zoë Ärm|1990-01-31|12.5|True|2|Bob|~|~|False")},
        {"fixed.txt", "Code:1,Qty:2,When:11|A1|1|2024-03-01 09:05:00|B2|42|~"},
        {"TABBED", "Name:1,Qty:3|x|5|y|~"},
        {"[oem.txt]", QString::fromUtf8("City:1|München")},
        {"utf8#csv", QString::fromUtf8("Name:1,Price:6|Žaneta|1.5")},
    };
    // The names cover a '#' in place of the dot, a bare upper-case name, brackets, and a code page
    // set per table, as the non-ASCII values show.
    const JetTextReader reader(SchemaFolder);
    for (const Case &c : cases)
        EXPECT_EQ(TableText(reader.ReadTable(c.table)), c.expected) << c.table;
}

TEST(JetTextFolder, TableNamesFindTheirFiles)
{
    const JetTextReader reader(PlainFolder);
    struct Case
    {
        const char *table;
        const char *file;
    } cases[] = {
        {"sales#csv", "sales.csv"},
        {"SALES.CSV", "sales.csv"},
        {"sales", "sales.csv"},
        {"mixed", "mixed.txt"},
        {"C:\\data\\mixed.txt", "mixed.txt"},
        {"`sales.csv`", "sales.csv"},
        {"nothing", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QString found = reader.TableFile(c.table);
        // TableFile gives a path or an empty string, and only the part after the last '/' is
        // compared. The cases show matching without case, without an extension, from a Windows
        // path and inside backquotes.
        EXPECT_EQ(found.isEmpty() ? QString() : found.mid(found.lastIndexOf(u'/') + 1),
                  QString::fromLatin1(c.file))
            << c.table;
    }
}

TEST(JetTextFolder, GuessedTablesAndConnectionDefaults)
{
    EXPECT_EQ(TableText(JetTextReader(PlainFolder).ReadTable("sales#csv")),
              "Id:3,Customer:1,Amount:6,Day:11,Note:1"
              "|1|Ann|12.5|2024-01-05|Paid, in full"
              "|2|Bob|7|2024-02-10|~"
              "|3|Cid \"the third\"|-3.25|2024-03-15|two\r\nlines"
              "|~|Dee|~|~|~");
    // Code is Text because of "abc". Ratio and Big are Double through 2.5 and a value beyond 32
    // bits. Flag is Text because a date and "x" share it.
    EXPECT_EQ(TableText(JetTextReader(PlainFolder).ReadTable("mixed.txt")),
              "Code:1,Ratio:6,Big:6,Flag:1|12|1|3000000000|2024-01-01|abc|2.5|1|x");

    // HDR=No in the connection's properties reads the header as a record.
    const DesktopTable noHeader =
        JetTextReader(PlainFolder, "Text;HDR=No;FMT=Delimited").ReadTable("sales.csv");
    ASSERT_EQ(noHeader.Fields.size(), 5u);
    EXPECT_EQ(noHeader.Fields[0].Name, "F1");
    // The header's "Id" now sits among the numbers, so the first column turns to text.
    EXPECT_EQ(noHeader.Fields[0].DataType, ftString);
    EXPECT_EQ(noHeader.Rows.size(), 5u);

    try {
        JetTextReader(PlainFolder).ReadTable("missing#csv");
        ADD_FAILURE() << "a missing table was read";
    } catch (const RecordSetError &e) {
        // The message must name the table as it was asked for.
        EXPECT_TRUE(e.message().contains("missing#csv")) << e.message().toStdString();
    }
}

// A table with one line past the data-line limit is refused before it is
// decoded, with the line's number.
TEST(JetTextFolder, LinePastTheLimitIsRefused)
{
    QTemporaryDir folder;
    QFile table(folder.filePath("long.csv"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("Name\r\n" + QByteArray(InputLimits::MaxDataLineBytes + 1, 'x') + "\r\n");
    table.close();
    try {
        JetTextReader(folder.path()).ReadTable("long.csv");
        ADD_FAILURE() << "the long line was read";
    } catch (const RecordSetError &e) {
        EXPECT_EQ(e.message(), InputLimits::DataLineTooLong(table.fileName(), 2));
    }
}

TEST(JetTextFolder, DateFormatsOfSchemaIniBecomeQtFormats)
{
    struct Case
    {
        const char *jet;
        const char *qt;
    } cases[] = {
        {"dd.mm.yyyy", "dd.MM.yyyy"},
        {"yyyy-mm-dd hh:nn:ss", "yyyy-MM-dd HH:mm:ss"},
        {"hh:mm", "HH:mm"},
        {"d-mmm-yy", "d-MMM-yy"},
        {"m/d/yyyy h:nn AM/PM", "M/d/yyyy h:mm AP"},
        {"yyyymmddThhnn", "yyyyMMdd'T'HHmm"},
    };
    // The cases show the mapping: month m becomes M, minutes nn become mm, and hh becomes HH. An
    // mm right after hh is read as minutes, AM/PM becomes AP with a 12-hour h, and a literal
    // letter such as T is quoted.
    for (const Case &c : cases)
        EXPECT_EQ(JetTextReader::QtDateTimeFormat(c.jet), c.qt) << c.jet;
}

} // namespace
