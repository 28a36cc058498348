/*
 * Opens report record sets against a SQLite file that SetUp builds from a SQL script in a fresh
 * temporary folder for each test. The SQLiteReport tests point a TROZedazi report at that file,
 * set DSName to a table name or a query, and open it through OpenReportRecordSet with shared
 * ConnectionHooks and a connection list. The rows are then read from report.Dataset, which exists
 * only after that call succeeds and must be opened before it is walked. Command-line arguments and
 * prompt callbacks in the hooks supply query parameters and macros. Free tests check
 * QueryParamValue, ExpandQueryMacros, the size limits of TkzDBInfoList and the catalog helpers.
 */
#include "connect/catalog.h"
#include "connect/report_connection.h"
#include "data/query_params_values.h"
#include "model/trozedazi.h"
#include "support/sql_fixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SQLiteReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Because the file is rebuilt for every test, the table mixed that one test adds is not
        // seen by the others.
        file = BuildSQLiteDatabase(QStringLiteral(TEST_DATA_DIR "/db/sales.sql"),
                                   dir.filePath(QStringLiteral("sales.sqlite")));
        report.SetDataSourceType(dstADO);
        report.SetDBName(file);
    }

    // Opens DSName and returns the rows' field values of one column, joined by ",".
    QString Column(const QString &dsName, const QString &field)
    {
        report.SetDSName(dsName);
        // EXPECT is used here because gtest's ASSERT macros work only in functions that return
        // void.
        EXPECT_TRUE(OpenReportRecordSet(report, hooks, list));
        RecordSet &set = *report.Dataset;
        set.Open();
        QStringList values;
        for (set.First(); !set.Eof(); set.Next())
            values << set.FieldByName(field).AsString();
        // Three customers give "Ann,Bob,Cid". A result with no rows gives an empty string, which
        // is what the parameter cases expect when nothing matches.
        return values.join(u',');
    }

    QTemporaryDir dir;
    QString file;
    TROZedazi report;
    ConnectionHooks hooks;
    TkzDBInfoList list;
};

TEST_F(SQLiteReport, TableNameReadsEveryRowWithMappedTypes)
{
    EXPECT_EQ(Column("customers", "name"), "Ann,Bob,Cid");
    RecordSet &set = *report.Dataset;
    EXPECT_EQ(set.FieldByName("id").DataType(), ftInteger);
    EXPECT_EQ(set.FieldByName("credit").DataType(), ftFloat);
    EXPECT_EQ(set.FieldByName("name").DataType(), ftString);
    EXPECT_EQ(set.FieldByName("photo").DataType(), ftBlob);
    // The first customer has a four-byte blob. The second row has NULL credit and photo, and both
    // must read as null rather than as zero or empty.
    set.First();
    EXPECT_EQ(set.FieldByName("photo").BlobBytes(), QByteArray("\x89PNG"));
    set.Next();
    EXPECT_TRUE(set.FieldByName("credit").IsNull());
    EXPECT_TRUE(set.FieldByName("photo").IsNull());
}

TEST_F(SQLiteReport, LargeIntegersKeepAllTheirDigits)
{
    // 5000000000 and -5000000000 lie outside the 32-bit int range, so the output shows that these
    // values are not truncated.
    EXPECT_EQ(Column("select big from orders order by id", "big"), "5000000000,1,-5000000000");
}

// The first row comes through Qt's driver and the others from the statement
// itself: every kind of value SQLite stores, in the first row and in later
// ones, reads alike both ways, as Qt's driver alone reads it.
TEST_F(SQLiteReport, RowsReadFromTheStatementMatchTheDriver)
{
    {
        // A separate named connection is used, and the inner block makes sure db and q are gone
        // before removeDatabase, because Qt warns when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mixed-values");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // n and v have no declared type, so SQLite keeps each value's own storage class; d is
        // declared as date.
        ASSERT_TRUE(q.exec("create table mixed (n, v, d date)"));
        // The values of v cover integer, real, non-ASCII text, NULL, blob, empty text and
        // 9007199254740993, which is 2^53+1 and cannot be held exactly in a double. The values of
        // d include a text that is not a date.
        const char *values[] = {"1, 7, '2024-02-29'",        "2, 2.5, '2024-03-01 10:00'",
                                "3, 'Ωmega', NULL",          "4, NULL, 'not a date'",
                                "5, x'00ff', '2024-01-02'",  "6, '', NULL",
                                "7, 9007199254740993, NULL", "8, 7, '2024-02-29'"};
        for (const char *row : values)
            ASSERT_TRUE(q.exec(QStringLiteral("insert into mixed values (%1)").arg(row)));
        db.close();
    }
    QSqlDatabase::removeDatabase("mixed-values");
    // Both orders are run so each value is read once as the first row and once as a later row;
    // with "n desc", row 8 comes first.
    for (const char *order : {"n", "n desc"}) {
        SCOPED_TRACE(order);
        report.SetDSName(QStringLiteral("select v, d from mixed order by ") + order);
        ASSERT_TRUE(OpenReportRecordSet(report, hooks, list));
        RecordSet &set = *report.Dataset;
        set.Open();
        std::vector<QVariant> read;
        for (set.First(); !set.Eof(); set.Next())
            read.insert(read.end(), {set.Fields(0).Value(), set.Fields(1).Value()});

        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "driver-only");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            ASSERT_TRUE(q.exec(QStringLiteral("select v, d from mixed order by ") + order));
            size_t at = 0;
            while (q.next()) {
                // This check keeps read[at + 1] in range when the record set returned fewer rows
                // than the driver.
                ASSERT_LT(at + 1, read.size());
                // NULL is turned into a default QVariant, the form expected from the record set.
                const QVariant v = q.isNull(0) ? QVariant() : q.value(0);
                EXPECT_EQ(read[at].typeId(), v.typeId()) << at;
                EXPECT_EQ(read[at], v) << at;
                // the date column reads as dates where its text is one
                EXPECT_EQ(read[at + 1].isNull(), q.isNull(1)) << at;
                // Only nullness is compared for NULL and for 'not a date'; every other d value
                // must convert to the same date.
                if (!q.isNull(1) && q.value(1).toString() != "not a date") {
                    EXPECT_EQ(read[at + 1].toDate(), q.value(1).toDate()) << at;
                }
                at += 2;
            }
            EXPECT_EQ(at, read.size());
        }
        db.close();
        // The handle is emptied before removeDatabase so that no copy of the connection is still
        // alive.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("driver-only");
        // Dropping Dataset makes the next order open a new record set.
        report.Dataset.reset();
    }
}

TEST_F(SQLiteReport, CommandLineParametersAreBoundNotPasted)
{
    struct Case
    {
        QString argument;
        QString names;
    } cases[] = {
        {"/queryparam_CITY=[string][Riga]", "Ann,Cid"},
        {"-QUERYPARAM_city=[String][Oslo]", "Bob"},
        // a value that would change the statement if it were pasted in
        {"/queryparam_city=[string]['' or 1=1 --]", ""},
        {"/queryparam_city=[string][NULL]", ""},
    };
    for (const Case &c : cases) {
        // The arguments look like a full command line; only the third carries the parameter.
        hooks.Arguments = {"fscview", "x.dtt", c.argument};
        // The prefix and the type name match whatever their case. Because the value is bound
        // rather than pasted, the injection text is compared as a plain city name and matches
        // nothing, and NULL makes "city = NULL" match no row.
        EXPECT_EQ(Column("select name from customers where city = :city order by id", "name"),
                  c.names)
            << c.argument.toStdString();
    }
}

TEST_F(SQLiteReport, EveryOccurrenceOfAParameterIsFilled)
{
    hooks.Arguments = {"/queryparam_c=[integer][1]"};
    // :c appears twice, and both occurrences receive 1; the second makes id = 11, so 11 is in the
    // result.
    EXPECT_EQ(Column("select id from orders where customer = :c or id = :c + 10 order by id", "id"),
              "10,11");
}

TEST_F(SQLiteReport, TemplateParametersFillSilentlyWhenNotPrompting)
{
    report.SetDSName("select name from customers where id = :id");
    // SetDSName has already filled Parameters() from the query's :id. With a value set and
    // prompting off, the query opens without asking, and id 3 is Cid.
    report.Parameters()[0]->SetValue("3");
    report.Parameters()[0]->SetValuePrompt(false);
    EXPECT_EQ(Column(report.DSName(), "name"), "Cid");
}

TEST_F(SQLiteReport, ParameterPromptsAreNumberedAndCancelStopsOpening)
{
    std::vector<ParamPromptData> asked;
    hooks.ParamDialogCaption = "Parameter";
    // The callback returns true on its first call, when the size is 1, and false on its second,
    // which acts as a cancel.
    hooks.Query.AskParameter = [&](ParamPromptData &p) {
        asked.push_back(p);
        p.Value = "1";
        // 3 is the type code that [integer] maps to in QueryParamValue below.
        p.DataType = 3;
        return asked.size() < 2;
    };
    report.SetDSName("select id from orders where customer = :a /* paramtype=Integer */ and "
                     "id > :b");
    report.Parameters()[0]->SetValuePrompt(true);
    // After a cancel the call returns false and leaves Dataset unset.
    EXPECT_FALSE(OpenReportRecordSet(report, hooks, list));
    EXPECT_EQ(report.Dataset, nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Caption, "Parameter (1): a");
    EXPECT_FALSE(asked[0].Shifted);
    EXPECT_EQ(asked[1].Caption, "Parameter (2): b");
    EXPECT_TRUE(asked[1].Shifted);
}

TEST_F(SQLiteReport, HeadlessRunWithoutAValueFailsClearly)
{
    // With no arguments and no AskParameter callback, nothing can supply :cust, and the message
    // names the switch that would.
    report.SetDSName("select id from orders where customer = :cust");
    try {
        OpenReportRecordSet(report, hooks, list);
        FAIL() << "opened without a value";
    } catch (const FscError &e) {
        EXPECT_TRUE(e.message().contains("/queryparam_cust=")) << e.message().toStdString();
    }
}

TEST_F(SQLiteReport, MacrosAreTextFromTheCommandLineOrPrompt)
{
    hooks.Arguments = {"/querymacro_TABLE=[customers]"};
    // customers and orders both hold three rows, so each result is "3"; the second call has no
    // arguments, so the value comes from AskMacro.
    EXPECT_EQ(Column("select count(*) as n from <<TABLE>>", "n"), "3");
    hooks.Arguments.clear();
    QStringList labels;
    hooks.Query.AskMacro = [&](const QString &label) -> std::optional<QString> {
        labels << label;
        return QStringLiteral("orders");
    };
    EXPECT_EQ(Column("select count(*) as n from <<TABLE>>", "n"), "3");
    EXPECT_EQ(labels, QStringList{"<<TABLE>> :"});
}

TEST_F(SQLiteReport, EngineErrorsReachTheCaller)
{
    report.SetDSName("select nothing from nowhere");
    // OpenReportRecordSet accepts a bad query or table name; the engine error appears only at
    // Open, which then leaves the record set inactive.
    ASSERT_TRUE(OpenReportRecordSet(report, hooks, list));
    EXPECT_THROW(report.Dataset->Open(), RecordSetError);
    EXPECT_FALSE(report.Dataset->Active());
    report.SetDSName("missing_table");
    ASSERT_TRUE(OpenReportRecordSet(report, hooks, list));
    EXPECT_THROW(report.Dataset->Open(), RecordSetError);
}

TEST_F(SQLiteReport, SecondReportReusesTheListedConnection)
{
    report.SetDSName("customers");
    ASSERT_TRUE(OpenReportRecordSet(report, hooks, list));
    // The SQLite route yields an SqlRecordSet, so the cast holds. The second open must return the
    // same shared connection, and the list must keep a single entry.
    auto first = static_cast<SqlRecordSet &>(*report.Dataset).Connection();
    report.Dataset->Open();
    ASSERT_TRUE(OpenReportRecordSet(report, hooks, list));
    EXPECT_EQ(static_cast<SqlRecordSet &>(*report.Dataset).Connection(), first);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(SQLiteReport, UnresolvableNamesFail)
{
    struct Case
    {
        QString dbName;
        QString message;
    } cases[] = {
        {"<FOLDER>" + dir.path(), "ConErr-00001: Format not found."},
        // A file that is no database is named.
        {dir.filePath("sales.sql"),
         "ConErr-00001: Format not found.\r\n" + dir.filePath("sales.sql")},
        {dir.filePath("gone.sqlite"),
         "Database file does not exist: " + dir.filePath("gone.sqlite")},
    };
    // The empty sales.sql file exists next to sales.sqlite before any case runs, so the folder
    // case sees both files.
    QFile(dir.filePath("sales.sql")).open(QIODevice::WriteOnly);
    report.SetDSName("customers");
    for (const Case &c : cases) {
        report.SetDBName(c.dbName);
        try {
            OpenReportRecordSet(report, hooks, list);
            ADD_FAILURE() << c.dbName.toStdString();
        } catch (const ConnectError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // A name made only of spaces must still fail; its message is not checked.
    report.SetDBName("  ");
    EXPECT_THROW(OpenReportRecordSet(report, hooks, list), ConnectError);
}

TEST(QueryParameters, CommandLineValuesFollowTheBracketRules)
{
    struct Case
    {
        QString argument;
        bool found;
        int type;
        QString value;
    } cases[] = {
        {"/queryparam_ID=[integer][42]", true, 3, "42"},
        {"/queryparam_ID=[int][42]", false, 0, ""},
        {"/queryparam_ID=[date][NULL]", true, 9, "NULL"},
        {"/queryparam_ID=[string]42", false, 0, ""},
        {"/queryparam_IDX=[string][1]", false, 0, ""},
        {"queryparam_ID=[string][1]", false, 0, ""},
        {"-queryparam_id=[DateTime][2024-01-02 10:00]", true, 11, "2024-01-02 10:00"},
    };
    for (const Case &c : cases) {
        int type = 0;
        QString value;
        // Type codes are 3 for integer, 9 for date and 11 for DateTime. The name must match
        // exactly (IDX does not match ID), the switch needs a leading / or -, "int" is not a type
        // name, and a value must be in brackets.
        EXPECT_EQ(QueryParamValue({c.argument}, "ID", type, value), c.found)
            << c.argument.toStdString();
        EXPECT_EQ(type, c.type) << c.argument.toStdString();
        EXPECT_EQ(value, c.value) << c.argument.toStdString();
    }
    int type = 0;
    QString value;
    EXPECT_TRUE(
        QueryParamValue({"/queryparam_a=[bad][1]", "/queryparam_a=[word][2]"}, "A", type, value));
    EXPECT_EQ(value, "2");
    // The built-in <<system_year>> resolves with no arguments, as an integer holding the current
    // year.
    EXPECT_TRUE(QueryParamValue({}, "<<system_year>>", type, value));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(value, QString::number(QDate::currentDate().year()));
}

TEST(QueryParameters, MacrosExpandOnlyWhenAValueIsFound)
{
    const QString year = QString::number(QDate::currentDate().year());
    // The built-in name expands in either case.
    EXPECT_EQ(ExpandQueryMacros("select <<SYSTEM_YEAR>>, <<system_year>> from t", {}, {}),
              "select " + year + ", " + year + " from t");
    // An empty bracketed value removes the macro. An unbracketed value, or a prompt that returns
    // nothing, leaves the macro text unchanged.
    EXPECT_EQ(ExpandQueryMacros("select * from <<T>>", {"/querymacro_T= []"}, {}),
              "select * from ");
    EXPECT_EQ(ExpandQueryMacros("select * from <<T>>", {"/querymacro_T=x"}, {}),
              "select * from <<T>>");
    QueryPrompts cancel;
    cancel.AskMacro = [](const QString &) { return std::nullopt; };
    EXPECT_EQ(ExpandQueryMacros("select * from <<T>>", {}, cancel), "select * from <<T>>");
}

TEST(ConnectionListTest, MaxCountClampsAndDropsTheOldest)
{
    TkzDBInfoList list;
    for (int i = 0; i < 41; ++i)
        list.AddItem({QString::number(i)});
    // The default limit is 40, so the 41st item drops "0" and "1" becomes the first.
    EXPECT_EQ(list.Count(), 40);
    EXPECT_EQ(list.Items(0).Name, "1");
    // After a second "5" is added, the count stays at 40 and the new item is last.
    list.AddItem({QStringLiteral("5")});
    EXPECT_EQ(list.Count(), 40);
    EXPECT_EQ(list.Items(39).Name, "5");
    // SetMaxCount clamps its argument to the range 4 to 254, and lowering the limit trims the list
    // to the new count.
    list.SetMaxCount(2);
    EXPECT_EQ(list.MaxCount(), 4);
    EXPECT_EQ(list.Count(), 4);
    list.SetMaxCount(1000);
    EXPECT_EQ(list.MaxCount(), 254);
}

} // namespace

namespace {

TEST_F(SQLiteReport, CatalogListsTablesAndFindsThemWithoutCase)
{
    SqlSettings settings;
    settings.Driver = "QSQLITE";
    settings.DatabaseName = file;
    settings.Kind = ddSQLite;
    SqlConnection connection(settings);
    QStringList tables;
    ListTables(connection, tables, false);
    // The order of the table list is not relied on, so it is sorted before comparison.
    tables.sort();
    EXPECT_EQ(tables, QStringList({"customers", "orders"}));
    // Table lookup ignores case, but a file name such as orders.csv or a schema-qualified name
    // such as main.orders is not found.
    EXPECT_TRUE(TableExists(connection, "ORDERS"));
    EXPECT_FALSE(TableExists(connection, "orders.csv"));
    EXPECT_FALSE(TableExists(connection, "main.orders"));
}

TEST(Catalog, OwnerQualifiedKinds)
{
    for (TDBDrv kind : {ddNoMatter, ddDBASE, ddHTML, ddACCESS, ddFB, ddLotus, ddExcel, ddCSV,
                        ddFoxPro, ddVFoxPro})
        EXPECT_FALSE(HasOwnerQualifiedTables(kind)) << kind;
    // Only these server kinds report owner-qualified table names; the file-based kinds listed
    // above do not.
    for (TDBDrv kind : {ddPGSQL, ddMSSQL, ddORA, ddMYSQL, ddSQL, ddDB2})
        EXPECT_TRUE(HasOwnerQualifiedTables(kind)) << kind;
}

} // namespace
