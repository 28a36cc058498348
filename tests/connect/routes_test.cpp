// Which engine each DBName reaches, or the message it gets: file names of
// every format, the providers' and drivers' strings, the forms users of the
// engines write, and the engines that do not exist on Linux. The connection
// attempt is a stand-in that notes the engine and connects nothing, so that
// no server is needed.
#include "connect/report_connection.h"
#include "model/trozedazi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Driver names given to SettingsFromConnectionString as the ones present; the MDBTools and FreeTDS
// routes expected below name entries of this list.
const QStringList Installed{"PostgreSQL Unicode", "SQLite3", "MDBTools", "FreeTDS"};

class EngineRoutes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every file gets the same filler text and only needs to exist. Paths under tables/ share
        // one folder, so the folder cases and the orders.csv case all see customer.db, orders.dbf
        // and orders.csv together.
        for (const char *file :
             {"sales.fdb", "shop.mdb", "shop.accdb", "sales.xls", "sales.xlsx", "budget.wk1",
              "book.xlsb", "tables/customer.db", "tables/orders.dbf", "tables/orders.csv"}) {
            const QString path = dir.filePath(QString::fromLatin1(file));
            // QFile::open does not create folders, so the parent of a nested path such as
            // tables/customer.db is made first.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            // A fatal failure in SetUp skips the test body, so no case runs against a missing
            // file.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("not read here");
        }
        QFile sqlite(dir.filePath("sales.sqlite"));
        ASSERT_TRUE(sqlite.open(QIODevice::WriteOnly));
        // The explicit length of 16 keeps the closing NUL byte of the standard SQLite header,
        // which a plain C string would stop before.
        sqlite.write(QByteArray("SQLite format 3\0", 16));
    }

    // The engine DBName reaches ("QPSQL 127.0.0.1:5433 sales"), or the
    // message of the failure.
    QString Reach(TKZDataSourceType type, const QString &dbName, const QString &dsName)
    {
        TROZedazi report;
        report.SetDataSourceType(type);
        report.SetDBName(dbName);
        report.SetDSName(dsName);
        QString reached;
        ConnectionHooks hooks;
        // A text whose first ';'-separated part has no '=' is taken as a data source name. Only
        // SalesDSN is known: "SalesDSN" becomes "DSN=SalesDSN;", and any other bare name throws
        // the message unixODBC gives for an unknown name.
        hooks.OpenConnection = [&](const QString &text, const SqlSettings &native) {
            QString ado = text;
            if (!ado.isEmpty() && !ado.section(u';', 0, 0).contains(u'=')) {
                if (ado != QLatin1String("SalesDSN"))
                    throw ConnectError("[unixODBC][Driver Manager]Data source name not found "
                                       "and no default driver specified");
                ado = "DSN=" + ado + u';';
            }
            // An empty text means the route supplied its settings directly, so those are recorded
            // as they are.
            const SqlSettings s =
                ado.isEmpty() ? native : SettingsFromConnectionString(ado, Installed);
            reached = s.Driver;
            // Host and port appear only when set; a port of 0 or less is dropped. For example,
            // host db, port 5433 and database sales give "QPSQL db:5433 sales".
            if (!s.HostName.isEmpty())
                reached += u' ' + s.HostName + (s.Port > 0 ? u':' + QString::number(s.Port) : "");
            // The random temporary path is replaced by DIR so expectations can be written without
            // knowing it.
            reached += u' ' + QString(s.DatabaseName).replace(dir.path(), "DIR");
            // No connection is returned, so OpenReportRecordSet may fail after this point.
            return std::shared_ptr<SqlConnection>();
        };
        TkzDBInfoList list;
        try {
            OpenReportRecordSet(report, hooks, list);
        } catch (const ConnectError &e) {
            // A failure after the hook has recorded a route is ignored, and the route is returned;
            // only a failure before any route was reached yields its message.
            if (reached.isEmpty())
                return e.message();
        }
        return reached;
    }

    QTemporaryDir dir;
};

TEST_F(EngineRoutes, EachNameReachesItsEngineOrSaysWhyNot)
{
    const QString d = dir.path();
    // Remote paths such as /srv/sales.fdb and the file sales.abs are never created; DBName is used
    // only as text for those routes.
    struct Case
    {
        TKZDataSourceType type;
        QString dbName, dsName, expected;
    } cases[] = {
        // Files by their name.
        {dstADO, d + "/sales.sqlite", "select 1", "QSQLITE DIR/sales.sqlite"},
        {dstADO, d + "/sales.fdb", "select 1", "QIBASE DIR/sales.fdb"},
        {dstInterbase, d + "/sales.fdb", "t", "QIBASE DIR/sales.fdb"},
        {dstADO, d + "/shop.mdb", "select 1", "QODBC DRIVER={MDBTools};DBQ=DIR/shop.mdb;"},
        {dstADO, d + "/shop.accdb", "select 1", "QODBC DRIVER={MDBTools};DBQ=DIR/shop.accdb;"},
        {dstADO, d + "/sales.xls", "select * from [Sales$]", "FSC_EXCEL_FILE DIR/sales.xls"},
        {dstADO, d + "/sales.xlsx", "Sales$", "FSC_EXCEL_FILE DIR/sales.xlsx"},
        {dstADO, d + "/tables/orders.csv", "orders.csv", "FSC_TEXT_FOLDER DIR/tables"},
        {dstADO, d + "/tables", "orders.dbf", "FSC_DBASE_FOLDER DIR/tables"},
        {dstADO, "SalesDSN", "select 1", "QODBC SalesDSN"},
        // Strings of the providers and drivers.
        {dstADO, "<CONSTR>Provider=PostgreSQL OLE DB Provider;Data Source=db;Location=s;",
         "select 1", "QPSQL db s"},
        {dstADO, "<CONSTR>Provider=MySQLProv;Location=db;Port=3307;Data Source=s;", "select 1",
         "QMYSQL db:3307 s"},
        {dstADO, "<CONSTR>Driver={MySQL ODBC 8.0 Unicode Driver};Server=db;Database=s;", "select 1",
         "QMYSQL db s"},
        {dstADO, "<CONSTR>Provider=SQLOLEDB;Data Source=db,1433;Initial Catalog=s;", "select 1",
         "QODBC DRIVER={FreeTDS};Server=db;Port=1433;Database=s;ClientCharset=UTF-8;"},
        // The forms users of the engines write.
        {dstADO, "postgresql://reader@db:5433/sales", "select 1", "QPSQL db:5433 sales"},
        {dstADO, "host=db port=5433 dbname=sales", "select 1", "QPSQL db:5433 sales"},
        {dstADO, "mysql://reader@db:3307/sales", "select 1", "QMYSQL db:3307 sales"},
        {dstADO, "db/3051:/srv/sales.fdb", "select 1", "QIBASE db/3051:/srv/sales.fdb"},
        {dstInterbase, "db/3051:/srv/sales.fdb", "t", "QIBASE db/3051:/srv/sales.fdb"},
        // No engine on Linux.
        {dstOracle, "ORCL", "select 1", "There is no Oracle engine for Linux"},
        {dstADO, "<CONSTR>Provider=OraOLEDB.Oracle;Data Source=ORCL;", "select 1",
         "format: Oracle. Install Oracle's ODBC driver"},
        {dstDBISAM, d + "/tables", "customer", "There is no DBISAM engine for Linux"},
        {dstAbsoluteDatabase, d + "/sales.abs", "customer",
         "There is no Absolute Database engine for Linux"},
        {dstADO, d + "/tables", "customer.db", "format: Paradox. Export the Paradox tables"},
        {dstADO, d + "/budget.wk1", "select 1", "format: Lotus. Save the sheet"},
        {dstADO, d + "/book.xlsb", "select 1", "Save the workbook as an Excel workbook (.xlsx)"},
        {dstBDE, "DBDEMOS", "customer", "BDE aliases do not exist on Linux"},
    };
    for (const Case &c : cases) {
        const QString got = Reach(c.type, c.dbName, c.dsName);
        // A failure message need only contain the expected phrase, so expectations such as
        // "format: Lotus. Save the sheet" can match part of a longer text.
        EXPECT_TRUE(got == c.expected || got.contains(c.expected))
            << c.dbName.toStdString() << "\n  got: " << got.toStdString()
            << "\n  expected: " << c.expected.toStdString();
    }
}

} // namespace
