// Excel workbooks as tables. The Open XML workbooks here are written part by
// part at test time, so that each shows one thing the reader must get right;
// the end-to-end engine test reads workbooks that LibreOffice made.
#include "connect/excel_reader.h"
#include "platform/recordset.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <minizip/zip.h>

namespace {

using Parts = std::map<std::string, std::string>;

// The three relationships reach sheets in three ways. rId1 gives a target relative to the workbook
// part's folder, and rId2 gives an absolute target from the package root. rId3 is a chart sheet
// whose part GoodParts never writes, so listing the sheets has to pass over it without opening it.
const std::string WorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="t" Target="/xl/worksheets/second.xml"/>)"
    R"(<Relationship Id="rId3" Type="t" Target="chartsheets/chart1.xml"/>)"
    R"(</Relationships>)";

// Sheets are listed here in an order that differs from their sheetId: "Other" has id 2 but comes
// last, and SheetNames must still return it after "Sales 2024". Passing true adds workbookPr
// date1904, which makes serial 0 stand for 1904-01-01 instead of counting from 1900.
std::string Workbook(bool date1904 = false)
{
    return std::string(
               R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
               R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
           (date1904 ? R"(<workbookPr date1904="1"/>)" : "") +
           R"(<sheets><sheet name="Sales 2024" sheetId="1" r:id="rId1"/>)"
           R"(<sheet name="Chart" sheetId="3" r:id="rId3"/>)"
           R"(<sheet name="Other" sheetId="2" r:id="rId2"/></sheets></workbook>)";
}

// Style 0 General, 1 a built-in date, 2 a custom date with escapes, 3 a
// custom time, 4 a number format with quoted "d" text, 5 a date and time.
const std::string Styles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/><numFmt numFmtId="165" formatCode="hh:mm"/>)"
    R"(<numFmt numFmtId="166" formatCode="0.00&quot; days&quot;"/><numFmt numFmtId="167" formatCode="dd.mm.yyyy hh:mm"/></numFmts>)"
    R"(<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>)"
    R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/></cellXfs>)"
    R"(</styleSheet>)";

// Index 4 splits "Zoë" over two runs, one of them bold, and adds a phonetic run whose text must
// stay out of the joined string. Index 5 keeps its leading and trailing spaces through xml:space.
// Indexes 0 to 3, 6 and 7 are the header names that Sheet1's first row points to.
const std::string SharedStrings =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>id</t></si><si><t>name</t></si><si><t>sold</t></si><si><t>paid</t></si>)"
    R"(<si><r><t>Zo</t></r><r><rPr><b/></rPr><t>ë</t></r><rPh><t>ignored</t></rPh></si>)"
    R"(<si><t xml:space="preserve"> Ann </t></si><si><t>at</t></si><si><t>days</t></si></sst>)";

// Rows 1 and 2 name their cells; row 4 leaves the references out; row 3 is
// missing, so it is a row of nulls; B5 is an error value.
const std::string Sheet1 =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
    R"(<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>6</v></c><c r="F1" t="s"><v>7</v></c><c r="H1" t="inlineStr"><is><t>note</t></is></c></row>)"
    R"(<row r="2"><c r="A2"><v>101</v></c><c r="B2" t="s"><v>4</v></c><c r="C2" s="1"><v>45296</v></c>)"
    R"(<c r="D2" t="b"><v>1</v></c><c r="E2" s="3"><v>0.5</v></c><c r="F2" s="4"><v>2.5</v></c><c r="H2" t="inlineStr"><is><t>first</t></is></c></row>)"
    R"(<row r="4"><c><v>102</v></c><c t="s"><v>5</v></c><c s="2"><v>45332</v></c><c t="b"><v>0</v></c><c s="3"><v>0.75</v></c><c s="4"><v>-1</v></c></row>)"
    R"(<row r="5"><c r="A5"><v>103</v></c><c r="B5" t="e"><v>#N/A</v></c><c r="H5" t="str"><v>formula text</v></c></row>)"
    R"(</sheetData></worksheet>)";

// Column A holds the integer 1 and the fraction 2.5. Column B holds inline text next to a style 5
// date and time. Both columns test how a single field type is chosen when a column's cells
// disagree.
const std::string Sheet2 =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="inlineStr"><is><t>x</t></is></c></row>)"
    R"(<row r="2"><c r="A2"><v>2.5</v></c><c r="B2" s="5"><v>45296.75</v></c></row>)"
    R"(</sheetData></worksheet>)";

// Maps each part's path inside the zip to its XML. Tests take a copy and then erase or overwrite
// one entry, so that only a single part is damaged.
Parts GoodParts(bool date1904 = false)
{
    return {{"xl/workbook.xml", Workbook(date1904)},
            {"xl/_rels/workbook.xml.rels", WorkbookRels},
            {"xl/styles.xml", Styles},
            {"xl/sharedStrings.xml", SharedStrings},
            {"xl/worksheets/sheet1.xml", Sheet1},
            {"xl/worksheets/second.xml", Sheet2}};
}

// Writes each part as a deflated zip entry, and because Parts is a std::map the entries go in path
// order. Returns false if the archive cannot be created or if any open, write or close step fails.
bool WriteZip(const QString &path, const Parts &parts)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // ok short-circuits: once a step fails, no further minizip call is made for that part or any
    // later one, although the loop still runs to its end.
    bool ok = true;
    for (const auto &[name, content] : parts) {
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                         nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose runs before ok is tested, so the archive handle is released even after a part has
    // failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

class ExcelReader : public ::testing::Test
{
protected:
    // Returns the path even when writing failed. EXPECT_TRUE is used because gtest's ASSERT macros
    // can only appear in functions that return void.
    QString Make(const QString &name, const Parts &parts)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteZip(path, parts));
        return path;
    }
    // Each test gets a fresh fixture, so its workbooks sit in their own directory, which is
    // removed when the test ends.
    QTemporaryDir dir;
};

TEST_F(ExcelReader, OpenXmlSheetIsATableWithTypesFromItsCells)
{
    const ExcelWorkbook book(Make("book.xlsx", GoodParts()));
    EXPECT_EQ(book.SheetNames(), QStringList({"Sales 2024", "Other"}))
        << "chart sheets hold no cells";
    EXPECT_EQ(book.TableNames(), QStringList({"Sales 2024$", "Other$"}));
    // A table resolves to its sheet with brackets, backticks or single quotes around it, with
    // letters in a different case, and with or without the trailing $.
    for (const char *name :
         {"Sales 2024$", "[Sales 2024$]", "`sales 2024$`", "'Sales 2024$'", "Sales 2024"})
        EXPECT_EQ(book.SheetOfTable(name), "Sales 2024") << name;

    const DesktopTable table = book.ReadTable("[Sales 2024$]");
    // The expected fields follow column order. A1 to F1 take their names through shared string
    // indexes. G1 is absent in every row, so column 7 is named F7 from its position. The id column
    // has no s attribute and must stay an integer, even though the single cellStyleXfs entry
    // carries the date format 14.
    struct Field
    {
        const char *name;
        TFieldType type;
    } fields[] = {{"id", ftInteger}, {"name", ftString}, {"sold", ftDate}, {"paid", ftBoolean},
                  {"at", ftTime},    {"days", ftFloat},  {"F7", ftString}, {"note", ftString}};
    ASSERT_EQ(table.Fields.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(table.Fields[i].Name, fields[i].name);
        EXPECT_EQ(table.Fields[i].DataType, fields[i].type) << fields[i].name;
    }
    // Row 1 is the header, so the data rows are 2, the missing row 3, 4 and 5.
    ASSERT_EQ(table.Rows.size(), 4u) << "row 3 is missing from the file and is a row of nulls";
    const auto &r1 = table.Rows[0];
    EXPECT_EQ(r1[0], QVariant(101));
    EXPECT_EQ(r1[1], QVariant("Zoë")) << "rich text runs join, phonetic hints stay out";
    // Style 1 maps to the built-in format 14, so serial 45296 reads as 2024-01-05. E2 uses style 3
    // (hh:mm), which turns 0.5 of a day into 12:00.
    EXPECT_EQ(r1[2], QVariant(QDate(2024, 1, 5)));
    EXPECT_EQ(r1[3], QVariant(true));
    EXPECT_EQ(r1[4], QVariant(QTime(12, 0)));
    // F2 uses style 4, whose format 166 has its only d inside quoted text, so 2.5 stays a number.
    EXPECT_EQ(r1[5], QVariant(2.5)) << "quoted text in a format is no date part";
    EXPECT_TRUE(r1[6].isNull());
    EXPECT_EQ(r1[7], QVariant("first"));
    for (const QVariant &value : table.Rows[1])
        EXPECT_TRUE(value.isNull());
    const auto &r3 = table.Rows[2];
    // Row 4's cells carry no r attribute, so they fill columns A, B, C and on in order. 45332
    // under the escaped custom format yyyy\-mm\-dd gives 2024-02-10, and 0.75 gives 18:00.
    EXPECT_EQ(r3[0], QVariant(102)) << "cells without a reference follow each other";
    EXPECT_EQ(r3[1], QVariant(" Ann "));
    EXPECT_EQ(r3[2], QVariant(QDate(2024, 2, 10)));
    EXPECT_EQ(r3[3], QVariant(false));
    EXPECT_EQ(r3[4], QVariant(QTime(18, 0)));
    const auto &r4 = table.Rows[3];
    // B5 has t="e", so its #N/A becomes null. H5 has t="str", so its cached formula result is read
    // as text.
    EXPECT_TRUE(r4[1].isNull()) << "an error value is null";
    EXPECT_EQ(r4[7], QVariant("formula text"));
}

TEST_F(ExcelReader, MixedColumnsAreTextAndHeaderlessSheetsNameTheirFields)
{
    const ExcelWorkbook book(Make("book.xlsx", GoodParts()));
    // A second argument of false reads row 1 as data, so the fields are named F1 and F2 from their
    // column positions.
    const DesktopTable table = book.ReadTable("Other", false);
    ASSERT_EQ(table.Fields.size(), 2u);
    EXPECT_EQ(table.Fields[0].Name, "F1");
    // 1 and 2.5 share a column, which therefore becomes a float rather than an integer.
    EXPECT_EQ(table.Fields[0].DataType, ftFloat);
    EXPECT_EQ(table.Fields[1].Name, "F2");
    EXPECT_EQ(table.Fields[1].DataType, ftString) << "text and a date in one column";
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[0][1], QVariant("x"));
    // The B2 date and time 45296.75 stays in the text column, written as yyyy-MM-dd HH:mm:ss.
    EXPECT_EQ(table.Rows[1][1], QVariant("2024-01-05 18:00:00"));
}

TEST_F(ExcelReader, Dates1904CountFromTheirOwnDay)
{
    const ExcelWorkbook book(Make("mac.xlsx", GoodParts(true)));
    // The same serial 45296 that gives 2024-01-05 in the 1900 system is counted here from
    // 1904-01-01 and gives 2028-01-06.
    EXPECT_EQ(book.ReadTable("Sales 2024$").Rows[0][2], QVariant(QDate(2028, 1, 6)));
}

TEST_F(ExcelReader, DamagedOrMissingWorkbooksAndSheetsSayWhat)
{
    Parts noWorkbook = GoodParts();
    noWorkbook.erase("xl/workbook.xml");
    Parts badXml = GoodParts();
    // Truncated XML in one sheet part, so that the error message has to name that part.
    badXml["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData><row>";
    // CSV text saved under an .xlsx name is no zip archive. The reader then reports that it is not
    // an .xls file either.
    QFile plain(dir.filePath("plain.xlsx"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("id,name\n1,a\n");
    plain.close();
    struct Case
    {
        QString path, table, message;
    } cases[] = {
        {dir.filePath("none.xlsx"), "Sheet1$", "The workbook does not exist: "},
        {plain.fileName(), "Sheet1$", "it is no Excel 97-2003 (.xls) file"},
        {Make("noworkbook.xlsx", noWorkbook), "Sheet1$", "the part xl/workbook.xml is missing"},
        {Make("badxml.xlsx", badXml), "Sales 2024$", "xl/worksheets/sheet1.xml:"},
        {Make("good.xlsx", GoodParts()), "Sheet1$",
         "has no sheet \"Sheet1\"; its sheets are: Sales 2024$, Other$"},
    };
    // Each case must throw RecordSetError whose message holds the expected text. A normal return
    // reaches ADD_FAILURE, and any other exception type fails the test as uncaught. The workbook
    // is built inside the try, so errors raised while opening it count as well.
    for (const Case &c : cases) {
        try {
            ExcelWorkbook(c.path).ReadTable(c.table);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const RecordSetError &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

// Built-in ids such as 0, 14, 20 and 22 are classified by id alone when the code is empty. Custom
// id 164 is classified by its code. [$-409] and [Red] are brackets, and \d and "days" are escaped
// or quoted, so none of them counts as a date part. In "mm:ss" the mm next to ss must read as
// minutes, which gives Time and not Date.
TEST(ExcelNumberFormats, DatePartsOutsideQuotesAndBracketsMakeADate)
{
    struct Case
    {
        int id;
        const char *code;
        NumberFormatKind kind;
    } cases[] = {
        {0, "", NumberFormatKind::Number},
        {14, "", NumberFormatKind::Date},
        {22, "", NumberFormatKind::DateTime},
        {20, "", NumberFormatKind::Time},
        {164, "General", NumberFormatKind::Number},
        {164, "#,##0.00", NumberFormatKind::Number},
        {164, "[$-409]d-mmm-yy;@", NumberFormatKind::Date},
        {164, "[Red]0.00\\d", NumberFormatKind::Number},
        {164, "0 \"days\"", NumberFormatKind::Number},
        {164, "mmm yyyy", NumberFormatKind::Date},
        {164, "[h]:mm:ss", NumberFormatKind::Time},
        {164, "mm:ss", NumberFormatKind::Time},
        {164, "yyyy-mm-dd hh:mm", NumberFormatKind::DateTime},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyNumberFormat(c.id, c.code), c.kind) << c.id << " " << c.code;
}

TEST(ExcelNumberFormats, SerialDaysKeepExcelsLeapDayOf1900)
{
    // Serial 1 is 1900-01-01 in the 1900 system.
    EXPECT_EQ(SerialDateValue(1, NumberFormatKind::Date, false), QVariant(QDate(1900, 1, 1)));
    EXPECT_EQ(SerialDateValue(59, NumberFormatKind::Date, false), QVariant(QDate(1900, 2, 28)));
    // Serials 59 and 61 are two apart but fall on consecutive days, because serial 60 is Excel's
    // 29 February 1900, a day the calendar lacks.
    EXPECT_EQ(SerialDateValue(61, NumberFormatKind::Date, false), QVariant(QDate(1900, 3, 1)));
    // The fraction .5 becomes the time of day 12:00 on the date given by the whole part.
    EXPECT_EQ(SerialDateValue(45296.5, NumberFormatKind::DateTime, false),
              QVariant(QDateTime(QDate(2024, 1, 5), QTime(12, 0))));
    EXPECT_EQ(SerialDateValue(0, NumberFormatKind::Date, true), QVariant(QDate(1904, 1, 1)));
    // A serial before the system's first day comes back unchanged as a double rather than as a
    // date.
    EXPECT_EQ(SerialDateValue(-3, NumberFormatKind::Date, false), QVariant(-3.0))
        << "no day before the calendar's start";
}

} // namespace
