/*
 * Tests the SQL path for text and dBASE folders. ParseDesktopSelect reduces a single-table SELECT
 * to a table, a field list, a filter and a sort in the reader's own syntax, and it refuses by name
 * anything a folder cannot answer. SqlRecordSet then runs that reduced query over the fixture
 * folders, with named parameters bound as values and the record set's own filter and sort applied
 * afterwards. Further tests cover errors for missing folders, tables and fields, reports opened
 * through OpenReportRecordSet, the catalog's table names, and Access files sent to ODBC. Results
 * are compared as strings built by RecordSetText.
 */
#include "connect/catalog.h"
#include "connect/desktop_query.h"
#include "connect/report_connection.h"
#include "jet_table_text.h"
#include "model/trozedazi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString TextFolder = QStringLiteral(TEST_DATA_DIR "/jet/plain");
const QString DbaseFolder = QStringLiteral(TEST_DATA_DIR "/dbase");

// The format is inserted without quotes, so a format that holds semicolons must bring its own
// quotes, as "\"Text;HDR=Yes\"" does.
QString JetString(const QString &folder, const QString &format)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Extended Properties=%2;")
        .arg(folder, format);
}

// The empty installed list is enough because folder sources need no ODBC driver. The record set
// comes back unopened, so the caller can set parameters, a filter or a sort before calling Open.
std::unique_ptr<SqlRecordSet> FolderQuery(const QString &connectionString, const QString &sql)
{
    auto connection =
        std::make_shared<SqlConnection>(SettingsFromConnectionString(connectionString, {}));
    auto set = std::make_unique<SqlRecordSet>(connection, RecordSetEngine::ADO);
    set->SetCommandType(CommandType::Text);
    set->SetSQL(sql);
    return set;
}

// Expected fields are written "Source>Name" and joined by commas, and they are empty for *. The
// table keeps the name#csv form, loses its brackets and drops its alias. Filters bracket column
// names, drop the t. prefix, and turn IS NOT NULL and != into <>. Double-quoted text becomes
// single-quoted with apostrophes doubled, so O'Neil becomes 'O''Neil', and date literals stay as
// they are. Sorts map the alias Who back to [Customer] and position 1 to the first listed field,
// Id. Comments vanish, including one that holds a WHERE.
TEST(JetQuery, SelectsReduceToTableFieldsConditionAndOrder)
{
    struct Case
    {
        const char *sql;
        QString table, fields, filter, sort;
    } cases[] = {
        {"SELECT * FROM sales#csv", "sales#csv", "", "", ""},
        {"select s.* from [sales.csv] s;", "sales.csv", "", "", ""},
        {"SELECT Id, s.Customer AS Who, [Day] FROM sales#csv AS s", "sales#csv",
         "Id>Id,Customer>Who,Day>Day", "", ""},
        {"SELECT * FROM t WHERE Amount >= 5 AND (Customer LIKE 'A%' OR Note IS NOT NULL)", "t", "",
         "[Amount] >= 5 AND ( [Customer] LIKE 'A%' OR [Note] <> NULL )", ""},
        {"SELECT * FROM t WHERE t.Day = #2024-01-05# AND Name = \"O'Neil\" AND x != -2", "t", "",
         "[Day] = #2024-01-05# AND [Name] = 'O''Neil' AND [x] <> -2", ""},
        {"SELECT Id, Customer AS Who FROM t ORDER BY Who DESC, 1", "t", "Id>Id,Customer>Who", "",
         "[Customer] DESC, [Id]"},
        {"SELECT /* all */ * FROM t /* WHERE x = 1 */", "t", "", "", ""},
    };
    for (const Case &c : cases) {
        const DesktopSelect s = ParseDesktopSelect(c.sql);
        QStringList fields;
        for (const auto &f : s.Fields)
            fields << f.Source + u'>' + f.Name;
        EXPECT_EQ(s.Table, c.table) << c.sql;
        EXPECT_EQ(fields.join(u','), c.fields) << c.sql;
        EXPECT_EQ(s.Filter, c.filter) << c.sql;
        EXPECT_EQ(s.Sort, c.sort) << c.sql;
    }
}

// Each statement must throw RecordSetError whose message names the refused construct. Joins, comma
// lists and GROUP BY all report "one table". ORDER BY 1 is refused under SELECT *, whereas the
// previous test resolved it against an explicit field list.
TEST(JetQuery, WhatAFolderCannotAnswerIsRefusedByName)
{
    struct Case
    {
        const char *sql;
        const char *named;
    } cases[] = {
        {"SELECT DISTINCT Id FROM t", "DISTINCT"},
        {"SELECT TOP 5 * FROM t", "TOP"},
        {"SELECT Count(*) FROM t", "functions"},
        {"SELECT * FROM a, b", "one table"},
        {"SELECT * FROM a INNER JOIN b ON a.x = b.x", "one table"},
        {"SELECT * FROM t GROUP BY x", "one table"},
        {"SELECT * FROM t WHERE NOT x = 1", "NOT"},
        {"SELECT * FROM t WHERE x IN (1, 2)", "IN"},
        {"SELECT * FROM t WHERE x = 'open", "unclosed string"},
        {"UPDATE t SET x = 1", "SELECT expected"},
        {"SELECT * FROM t ORDER BY 1", "ORDER BY position 1"},
    };
    for (const Case &c : cases) {
        try {
            ParseDesktopSelect(c.sql);
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const RecordSetError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.named)))
                << c.sql << ": " << e.message().toStdString();
        }
    }
}

// The text cases reach one file as sales#csv, sales.csv and bare sales, and the dBASE cases use
// both customers and customers#dbf. Each expected string is the field header followed by the
// values in row order, separated by |.
TEST(JetQuery, FolderRecordSetsRunTheReducedSelect)
{
    const QString text = JetString(TextFolder, "\"Text;HDR=Yes\"");
    const QString dbase = JetString(DbaseFolder, "dBASE III");
    struct Case
    {
        QString connection;
        const char *sql;
        QString expected;
    } cases[] = {
        {text,
         "SELECT Customer AS Who, Amount FROM sales#csv WHERE Amount > 0 ORDER BY Amount DESC",
         "Who:1,Amount:6|Ann|12.5|Bob|7"},
        {text, "SELECT Id FROM sales.csv WHERE Day >= #2024-02-01# OR Customer = 'dee'",
         "Id:3|2|3|~"},
        {text, "SELECT Customer FROM sales WHERE Note IS NULL ORDER BY Customer DESC",
         "Customer:1|Dee|Bob"},
        {dbase, "SELECT NAME, JOINED FROM customers WHERE JOINED < #2000-01-01#",
         "NAME:1,JOINED:9||1999-12-31"},
        {dbase, "SELECT ID FROM customers#dbf WHERE ACTIVE = TRUE OR BALANCE < 0 ORDER BY ID DESC",
         "ID:3|3|1"},
    };
    for (const Case &c : cases) {
        auto set = FolderQuery(c.connection, c.sql);
        set->Open();
        EXPECT_EQ(RecordSetText(*set), c.expected) << c.sql;
    }
}

// A fresh record set is built for every value, and ":who" counts as one parameter. The value is
// compared as data: "Bob" finds Id 2, the quoted value finds Id 3, the string that would widen a
// pasted condition finds nothing, and a null QVariant matches no row.
TEST(JetQuery, ParametersArePutInAsValuesNotAsText)
{
    struct Case
    {
        QVariant value;
        const char *expected;
    } cases[] = {
        {QString("Bob"), "Id:3|2"},
        // a value that would widen the condition if it were pasted in
        {QString("x' OR Customer <> 'x"), "Id:3"},
        {QString("Cid \"the third\""), "Id:3|3"},
        {QVariant(), "Id:3"},
    };
    for (const Case &c : cases) {
        auto set = FolderQuery(JetString(TextFolder, "Text"),
                               "SELECT Id FROM sales#csv WHERE Customer = :who");
        ASSERT_EQ(set->ParamCount(), 1);
        set->Param(0).Value = c.value;
        set->Open();
        EXPECT_EQ(RecordSetText(*set), c.expected) << c.value.toString().toStdString();
    }
}

// The filter only takes effect once SetFiltered(true) is also called. It and the sort act on the
// select's result: of IDs 1, 3 and 4, only 4 and 3 remain, in descending order.
TEST(JetQuery, TheReportsFilterAndSortWorkOnTop)
{
    auto set = FolderQuery(JetString(DbaseFolder, "dBASE IV"), "SELECT ID, NAME FROM customers");
    set->SetFilter("ID > 1");
    set->SetFiltered(true);
    set->SetSort("ID DESC");
    set->Open();
    EXPECT_EQ(RecordSetText(*set), "ID:3,NAME:1|4||3|Bob");
}

TEST(JetQuery, MissingFoldersTablesAndFieldsGiveClearErrors)
{
    // A missing folder fails at Open with ConnectError. The cases below reach the folder and fail
    // with RecordSetError instead.
    EXPECT_THROW(FolderQuery(JetString("/no/such/folder", "Text"), "SELECT * FROM a#csv")->Open(),
                 ConnectError);
    struct Case
    {
        const char *sql;
        const char *named;
    } cases[] = {
        {"SELECT * FROM nothing#csv", "nothing"},
        {"SELECT Nope FROM sales#csv", "Nope"},
        {"SELECT * FROM sales#csv WHERE Nope = 1", "Nope"},
        {"SELECT * FROM sales#csv WHERE Amount = Id", "answers only"},
    };
    for (const Case &c : cases) {
        try {
            FolderQuery(JetString(TextFolder, "Text"), c.sql)->Open();
            ADD_FAILURE() << "opened: " << c.sql;
        } catch (const RecordSetError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.named))) << e.message().toStdString();
        }
    }
}

// The report opens with dstADO. DBName may be a .dbf file, with DSName naming the table without
// its extension, or a folder. It may also be "<CONSTR>" followed by a connection string, in which
// case DSName can hold a whole SELECT. Only the first two fields are printed, through ValueText.
TEST(JetQuery, ReportsOpenFolderTablesByFileFolderOrConnectionString)
{
    struct Case
    {
        QString dbName;
        const char *dsName;
        QString expected;
    } cases[] = {
        {DbaseFolder + "/customers.dbf", "customers",
         "ID:3,NAME:1|1|" + QString::fromUtf8("Zoë Ärm") + "|3|Bob|4|"},
        {TextFolder, "mixed.txt", "Code:1,Ratio:6|12|1|abc|2.5"},
        {"<CONSTR>" + JetString(DbaseFolder, "dBASE IV"), "customers",
         "ID:3,NAME:1|1|" + QString::fromUtf8("Zoë Ärm") + "|3|Bob|4|"},
        {"<CONSTR>" + DesktopFolderConnectionString(TextFolder, ".txt", ddUnknown),
         "select Id, Customer from sales#csv order by Id desc",
         "Id:3,Customer:1|3|Cid \"the third\"|2|Bob|1|Ann|~|Dee"},
    };
    for (const Case &c : cases) {
        TROZedazi report;
        ConnectionHooks hooks;
        TkzDBInfoList list;
        report.SetDataSourceType(dstADO);
        report.SetDBName(c.dbName);
        report.SetDSName(c.dsName);
        ASSERT_TRUE(OpenReportRecordSet(report, hooks, list)) << c.dsName;
        RecordSet &set = *report.Dataset;
        set.Open();
        QStringList parts;
        for (int i = 0; i < 2; ++i)
            parts << QStringLiteral("%1:%2")
                         .arg(set.FieldDefAt(i).Name)
                         .arg(int(set.FieldDefAt(i).DataType));
        QString got = parts.join(u',');
        // Walks every row from First until Eof, appending field 0 and field 1 as text after a |.
        for (set.First(); !set.Eof(); set.Next())
            got += u'|' + ValueText(set.Fields(0).Value(), set.Fields(0).DataType()) + u'|' +
                   ValueText(set.Fields(1).Value(), set.Fields(1).DataType());
        EXPECT_EQ(got, c.expected) << c.dsName;
    }
}

// Listed names replace the extension's dot with #. A text folder lists its .csv and .txt files but
// not schema.ini, and a dBASE folder lists .dbf files but not the .dbt memo file. TableExists
// accepts the dotted form, brackets, a bare name and any letter case, but rejects a wrong
// extension and files that are not tables.
TEST(JetQuery, FolderCatalogsListTablesAsJetNamesThem)
{
    struct Case
    {
        QString connection;
        QStringList tables;
        QStringList present, absent;
    } cases[] = {
        {JetString(TextFolder, "Text"),
         {"mixed#txt", "sales#csv"},
         {"sales#csv", "SALES.CSV", "sales", "[mixed.txt]"},
         {"customers", "sales#txt", "schema.ini"}},
        {JetString(DbaseFolder, "dBASE IV"),
         {"customers#dbf", "foxitems#dbf", "orders4#dbf"},
         {"customers", "ORDERS4.DBF"},
         {"customers#dbt", "make_dbase_fixtures"}},
    };
    for (const Case &c : cases) {
        SqlConnection connection(SettingsFromConnectionString(c.connection, {}));
        QStringList tables;
        ListTables(connection, tables, true);
        EXPECT_EQ(tables, c.tables) << c.connection.toStdString();
        for (const QString &name : c.present)
            EXPECT_TRUE(TableExists(connection, name)) << name.toStdString();
        for (const QString &name : c.absent)
            EXPECT_FALSE(TableExists(connection, name)) << name.toStdString();
    }
}

TEST(JetQuery, AccessFilesGoToTheAccessOdbcDriver)
{
    // No Access file can be written here; one that is not a database shows
    // that the report reaches the driver (or is told which one is missing)
    // instead of being refused for its format.
    QTemporaryDir dir;
    const QString file = dir.filePath("shop.mdb");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' give the reader a file that exists but holds no database.
    out.write(QByteArray(4096, 'x'));
    out.close();
    TROZedazi report;
    ConnectionHooks hooks;
    TkzDBInfoList list;
    report.SetDataSourceType(dstADO);
    report.SetDBName(file);
    report.SetDSName("customers");
    try {
        OpenReportRecordSet(report, hooks, list);
        ADD_FAILURE() << "a file that is no database opened";
    } catch (const ConnectError &e) {
        // Any ConnectError passes unless it says no engine serves the format. A return without an
        // exception, whether true or false, reaches ADD_FAILURE.
        EXPECT_FALSE(e.message().contains("No database engine")) << e.message().toStdString();
    }
}

} // namespace
