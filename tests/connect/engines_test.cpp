// One report statement against every engine that this system reaches: the
// rows must read the same. PostgreSQL runs on loopback, started and stopped
// by pg_server.sh; ODBC reads a test odbc.ini of its own.
#include "connect/firebird_probe.h"
#include "connect/odbc_access.h"
#include "connect/report_connection.h"
#include "model/trozedazi.h"
#include "support/sql_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString Script = QStringLiteral(TEST_DATA_DIR "/db/orders_portable.sql");
const QString ServerScript = QStringLiteral(FSC_SOURCE_DIR "/tests/connect/pg_server.sh");
// Several checkouts may test on one machine: each can pick its own port.
int PgPortFromEnvironment()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("FSC_TEST_PG_PORT", &ok);
    return ok && port > 0 && port < 65536 ? port : 55433;
}
const int PgPort = PgPortFromEnvironment();

int RunScript(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("bash"), QStringList{ServerScript} + arguments);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class Engines : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        work = std::make_unique<QTemporaryDir>();
        sqliteFile = BuildSQLiteDatabase(Script, work->filePath("orders.sqlite"));
        // An ODBC configuration of our own: the SQLite driver by path, one DSN.
        QFile inst(work->filePath("odbcinst.ini"));
        inst.open(QIODevice::WriteOnly);
        inst.write("[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        inst.close();
        QFile ini(work->filePath("odbc.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[OrdersLite]\nDriver=SQLite3\nDatabase=" + sqliteFile.toUtf8() + "\n");
        ini.close();
        qputenv("ODBCSYSINI", work->path().toUtf8());
        qputenv("ODBCINI", work->filePath("odbc.ini").toUtf8());

        pgDir = work->filePath("pg");
        // The server runs as its own user, who must reach its folder.
        QFile::setPermissions(work->path(), QFile::permissions(work->path()) | QFile::ExeOther |
                                                QFile::ReadOther);
        pgAvailable = RunScript({"available"}) == 0;
        if (!pgAvailable)
            return;
        pgStarted = RunScript({"start", pgDir, QString::number(PgPort)}) == 0;
        if (!pgStarted)
            return;
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "pg-fixture");
        db.setHostName("127.0.0.1");
        db.setPort(PgPort);
        db.setDatabaseName("postgres");
        db.setUserName("postgres");
        if (db.open())
            RunSqlScript(db, Script);
        else
            pgStarted = false;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("pg-fixture");
    }

    static void TearDownTestSuite()
    {
        if (pgStarted)
            RunScript({"stop", pgDir});
        work.reset();
    }

    void RequirePostgres()
    {
        if (!pgAvailable)
            GTEST_SKIP() << "PostgreSQL server programs are not installed (scripts/install-deps)";
        ASSERT_TRUE(pgStarted) << "the loopback PostgreSQL server did not start";
    }

    // The rows of the statement through DBName, one line each.
    QString Rows(const QString &dbName, TKZDataSourceType type = dstADO)
    {
        TROZedazi report;
        report.SetDataSourceType(type);
        report.SetDBName(dbName);
        report.SetDSName("select o.id, c.name, o.total, o.placed from orders o join customers c "
                         "on c.id = o.customer where c.city = :city order by o.id");
        ConnectionHooks hooks;
        hooks.Arguments = {"/queryparam_city=[string][Riga]"};
        EXPECT_TRUE(OpenReportRecordSet(report, hooks, list));
        RecordSet &set = *report.Dataset;
        set.Open();
        QStringList rows;
        for (set.First(); !set.Eof(); set.Next()) {
            QStringList values;
            for (int i = 0; i < set.FieldCount(); ++i)
                values << set.Fields(i).AsString();
            rows << values.join(u'|');
        }
        return rows.join(u'\n');
    }

    static inline std::unique_ptr<QTemporaryDir> work;
    static inline QString sqliteFile;
    static inline QString pgDir;
    static inline bool pgAvailable = false;
    static inline bool pgStarted = false;
    TkzDBInfoList list;
};

const QString Expected =
    QStringLiteral("10|Ann|20.25|2024-01-05\n11|Ann|5|2024-02-10\n12|Cid|12.75|");

TEST_F(Engines, SQLiteFileAndSQLiteOdbcStringOpenDirectly)
{
    EXPECT_EQ(Rows(sqliteFile), Expected);
    EXPECT_EQ(Rows("<CONSTR>Driver={SQLite3};Database=" + sqliteFile + ";"), Expected);
}

TEST_F(Engines, OdbcDataSourceOfTheTestConfiguration)
{
    EXPECT_EQ(Rows("OrdersLite"), Expected);
    EXPECT_EQ(Rows("<DSN>orderslite"), Expected);
}

TEST_F(Engines, PostgreSQLNativeAndThroughOdbc)
{
    RequirePostgres();
    const QString port = QString::number(PgPort);
    EXPECT_EQ(Rows("<CONSTR>Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1;Port=" +
                   port + ";Location=postgres;User ID=postgres;"),
              Expected);
    EXPECT_EQ(Rows("<CONSTR>Provider=MSDASQL;Driver={/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so};"
                   "Server=127.0.0.1;Port=" +
                   port + ";Database=postgres;Uid=postgres;Pwd=;"),
              Expected);
}

TEST_F(Engines, PostgreSQLErrorsCarryTheEngineMessage)
{
    RequirePostgres();
    const QString base = "<CONSTR>Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1;Port=" +
                         QString::number(PgPort) + ";User ID=postgres;Location=";
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    report.SetDSName("select * from orders");
    ConnectionHooks hooks;
    report.SetDBName(base + "no_such_db;");
    try {
        OpenReportRecordSet(report, hooks, list);
        ADD_FAILURE() << "an unknown database connected";
    } catch (const ConnectError &e) {
        EXPECT_TRUE(e.message().contains("no_such_db")) << e.message().toStdString();
    }
    report.SetDBName(base + "postgres;");
    report.SetDSName("select * from no_such_table");
    ASSERT_TRUE(OpenReportRecordSet(report, hooks, list));
    EXPECT_THROW(report.Dataset->Open(), RecordSetError);
}

// A Firebird database file made by the embedded engine from the same script.
QString BuildFirebirdDatabase(const QString &file)
{
    QFile script(Script);
    script.open(QIODevice::ReadOnly);
    const QString create = QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n").arg(file) +
                           QString::fromUtf8(script.readAll()) + QStringLiteral("\nCOMMIT;\n");
    const QString createFile = file + QStringLiteral(".sql");
    QFile out(createFile);
    out.open(QIODevice::WriteOnly);
    out.write(create.toUtf8());
    out.close();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), createFile});
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
        return QString();
    return file;
}

TEST_F(Engines, FirebirdFileThroughTheInterBaseKind)
{
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "Firebird is not installed (scripts/install-deps)";
    const QString file = BuildFirebirdDatabase(work->filePath("orders.fdb"));
    ASSERT_FALSE(file.isEmpty()) << "isql-fb could not create the database";
    EXPECT_EQ(Rows(file, dstInterbase), Expected);
    EXPECT_EQ(Rows("<FILE>" + file, dstInterbase), Expected);
    // an ADO name that is a Firebird file goes the same way
    EXPECT_EQ(Rows(file), Expected);
    ASSERT_EQ(list.Count(), 2) << "the second InterBase report reuses the listed connection";
    EXPECT_EQ(list.Items(0).Drv, "Interbase");
    EXPECT_EQ(list.Items(0).DBDrv, ddFB);
}

TEST_F(Engines, FormatsWithoutAnEngineNameTheirFormat)
{
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    report.SetDSName("select * from t");
    ConnectionHooks hooks;
    struct Case
    {
        QString dbName, message;
    } cases[] = {
        {"<CONSTR>Provider=OraOLEDB.Oracle;Data Source=orcl;", "format: Oracle."},
        {"<CONSTR>Provider=MSDASQL;Driver={Microsoft Paradox Driver (*.db )};DefaultDir=/data;",
         "format: Paradox."},
    };
    for (const Case &c : cases) {
        report.SetDBName(c.dbName);
        try {
            OpenReportRecordSet(report, hooks, list);
            ADD_FAILURE() << c.dbName.toStdString();
        } catch (const ConnectError &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

} // namespace

namespace {

TEST_F(Engines, OdbcListsFollowTheTestConfiguration)
{
    const OdbcAccess &odbc = OdbcAccess::Instance();
    ASSERT_TRUE(odbc.Available()) << "libodbc.so.2 comes with the ODBC packages of install-deps";
    QStringList drivers;
    odbc.ListODBCDrivers(drivers);
    EXPECT_EQ(drivers, QStringList{"SQLite3"});
    QStringList sources{"stale"};
    odbc.ListODBCDataSources(sources);
    EXPECT_EQ(sources, QStringList{"OrdersLite"});
    EXPECT_TRUE(odbc.IsODBCDataSource("orderslite"));
    EXPECT_FALSE(odbc.IsODBCDataSource("Orders"));
    EXPECT_EQ(odbc.DataSourceDriver("ORDERSLITE"), "SQLite3");
    EXPECT_EQ(odbc.FindODBCDriver("sqlite3"), "SQLite3");
    EXPECT_EQ(odbc.FindODBCDriver("Interbase"), "");
}

TEST(OdbcDriverChoice, ExactNameElseLastWholeWordMatchInTextOrder)
{
    const QStringList drivers = {"Firebird/InterBase(r) driver", "InterBase ODBC 6", "Interbases",
                                 "Microsoft Text Driver (*.txt; *.csv)"};
    EXPECT_EQ(FindDriverIn(drivers, "Interbase"), "InterBase ODBC 6");
    EXPECT_EQ(FindDriverIn(drivers, "interbases"), "Interbases");
    EXPECT_EQ(FindDriverIn(drivers, "text"), "Microsoft Text Driver (*.txt; *.csv)");
    EXPECT_EQ(FindDriverIn(drivers, "Oracle"), "");
    EXPECT_EQ(FindDriverIn({}, "Oracle"), "");
}

} // namespace

namespace {

// SQLite keeps dates as text; a column declared as a date must still read as
// one, or masks and date functions treat it unlike the server engines do.
TEST_F(Engines, SQLiteColumnsDeclaredAsDatesReadAsDates)
{
    const QString file = work->filePath("dates.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dates-fixture");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (d DATE, ts DATETIME, tm TIME, s TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES ('2024-01-05', '2024-01-05 10:20:30', "
                           "'10:20:30', '2024-01-05')"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES ('soon', '2024-02-29', NULL, 'x')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("dates-fixture");
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    report.SetDBName(file);
    report.SetDSName("select d, ts, tm, s, d || '' as e from t order by rowid");
    ConnectionHooks hooks;
    ASSERT_TRUE(OpenReportRecordSet(report, hooks, list));
    RecordSet &set = *report.Dataset;
    set.Open();
    struct Case
    {
        int Column;
        TFieldType Type;
        int FirstValueType;
        QString First, Second;
    };
    const Case cases[] = {
        // a text that is no date stays as it is
        {0, ftDate, QMetaType::QDate, "2024-01-05", "soon"},
        // a bare date in a time stamp column is midnight of that day
        {1, ftDateTime, QMetaType::QDateTime, "2024-01-05 10:20:30", "2024-02-29"},
        {2, ftTime, QMetaType::QTime, "10:20:30", ""},
        {3, ftString, QMetaType::QString, "2024-01-05", "x"},
        // an expression has no declared type
        {4, ftString, QMetaType::QString, "2024-01-05", "soon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Column);
        set.First();
        EXPECT_EQ(set.Fields(c.Column).DataType(), c.Type);
        EXPECT_EQ(set.Fields(c.Column).Value().typeId(), c.FirstValueType);
        EXPECT_EQ(set.Fields(c.Column).AsString(), c.First);
        set.Next();
        EXPECT_EQ(set.Fields(c.Column).AsString(), c.Second);
    }
}

TEST(FirebirdServerNames, HostAndPortBeforeThePathLocalFilesHaveNone)
{
    struct Case
    {
        QString Name;
        QString Host; // empty: a local file
        int Port;
    } cases[] = {
        {"127.0.0.1/3051:/data/sales.fdb", "127.0.0.1", 3051},
        {"db.example:/data/sales.fdb", "db.example", 3050},
        {"srv:C:\\data\\sales.gdb", "srv", 3050},
        {"/data/sales.fdb", "", 0},
        {"C:\\data\\sales.fdb", "", 0},
        {"sales.fdb", "", 0},
        // a service name instead of a port is the client's to look up
        {"srv/gds_db:/data/sales.fdb", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const auto address = FirebirdServerOf(c.Name);
        ASSERT_EQ(address.has_value(), !c.Host.isEmpty());
        if (address) {
            EXPECT_EQ(address->Host, c.Host);
            EXPECT_EQ(address->Port, c.Port);
        }
    }
}

} // namespace
