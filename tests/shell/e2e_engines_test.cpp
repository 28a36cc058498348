// One report run headless against SQLite, PostgreSQL (natively and through
// the psqlODBC driver), a Firebird server, a MariaDB server and Excel
// workbooks (.xls and .xlsx): the templates differ only in DBName,
// DataSourceType and DBUserName (and, for the workbooks, a DSName on their
// one sheet), the password comes from the command line or from the engine's
// own environment, and every export must equal the text worked out by hand.
// The servers run on free loopback ports, started and stopped by the scripts
// of tests/connect, so that this suite may run beside the connection tests.
// The workbooks are made by LibreOffice from a CSV file at test time.
#include "support/free_port.h"
#include "support/sql_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString SalesScript = QStringLiteral(TEST_DATA_DIR "/db/sales_engines.sql");
const QString BaseTemplate = QStringLiteral(TEST_DATA_DIR "/e2e/sales_engines.dtt");
const QString TextsTemplate = QStringLiteral(TEST_DATA_DIR "/e2e/texts_engines.dtt");
const QString PgScript = QStringLiteral(FSC_SOURCE_DIR "/tests/connect/pg_server.sh");
const QString FbScript = QStringLiteral(FSC_SOURCE_DIR "/tests/connect/fb_server.sh");
const QString MariaScript = QStringLiteral(FSC_SOURCE_DIR "/tests/connect/mariadb_server.sh");
const QString PsqlOdbcDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so");

// 10 mm margins; objects at 0, 20, 50, 80, 100 and 130 mm make grid columns
// 0 to 5. Masks: amounts "0.00", dates "dd.mm.yyyy"; a NULL stays empty
// under any mask, and its empty text still takes its cell. The totals skip
// NULLs. Text goes out in UTF-8 on the UTF-8 system the runs have.
const QByteArray ExpectedSales = "Sales by customer\r\n"
                                 "No\tCustomer\tAmount\tQty\tSold\tNote\r\n"
                                 "101\tAnn\t20.25\t3\t05.01.2024\tfirst\r\n"
                                 "102\tAnn\t5.00\t1\t10.02.2024\t\r\n"
                                 "103\tZo\xC3\xAB\t12.75\t\t\tno date\r\n"
                                 "104\tBob\t\t2\t01.03.2024\topen\r\n"
                                 "105\tZo\xC3\xAB\t-7.50\t1\t31.12.2024\trefund\r\n"
                                 "Total\t\t30.50\t7\r\n";

// Latin, Cyrillic, CJK and emoji in a text and a memo column (a text BLOB in
// Firebird), so that no engine and no step may lose a character.
struct TextRow
{
    int Id;
    QString Title, Memo;
};
const TextRow TextRows[] = {
    {1, QStringLiteral("Zo\u00eb Caf\u00e9"), QStringLiteral("cr\u00e8me br\u00fbl\u00e9e")},
    {2, QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"),
     QStringLiteral("memo \u041f\u0440\u0438\u0432\u0435\u0442, \u0451\u0436")},
    {3, QStringLiteral("\u6771\u4eac"),
     QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8")},
    {4, QStringLiteral("smile \U0001F600"), QStringLiteral("party \U0001F389\U0001F382")},
};

QByteArray ExpectedTexts()
{
    QString text = QStringLiteral("Texts\r\n");
    for (const TextRow &row : TextRows)
        text += QStringLiteral("%1\t%2\t%3\r\n").arg(row.Id).arg(row.Title, row.Memo);
    return text.toUtf8();
}

// The texts table in each engine's own type for long text.
void CreateTexts(QSqlDatabase &db, const QString &memoType)
{
    QSqlQuery q(db);
    if (!q.exec("CREATE TABLE texts (id INTEGER NOT NULL PRIMARY KEY, title VARCHAR(40), memo " +
                memoType + ")")) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return;
    }
    for (const TextRow &row : TextRows) {
        q.prepare("INSERT INTO texts VALUES (?, ?, ?)");
        q.addBindValue(row.Id);
        q.addBindValue(row.Title);
        q.addBindValue(row.Memo);
        if (!q.exec())
            ADD_FAILURE() << q.lastError().text().toStdString();
    }
}

int RunScript(const QString &script, const QStringList &arguments)
{
    QProcess process;
    // The scripts say why a server did not start: let that reach the test log.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("bash"), QStringList{script} + arguments);
    if (!process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A server that takes connections and never says a word.
class SilentServer
{
public:
    SilentServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) == 0 && listen(m_fd, 8) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { close(m_fd); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = -1;
};

QString RandomPassword()
{
    static const char letters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 20; ++i)
        password +=
            QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return password;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs statements on a fresh QtSql connection that is gone afterwards.
template <typename Work>
bool WithDatabase(const QString &driver, const QString &host, int port, const QString &database,
                  const QString &user, const QString &password, Work work)
{
    const QString name = QStringLiteral("e2e-fixture");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setHostName(host);
        if (port > 0)
            db.setPort(port);
        db.setDatabaseName(database);
        if (db.open(user, password)) {
            work(db);
            done = true;
        } else {
            ADD_FAILURE() << driver.toStdString() << ": " << db.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

// A throw-away PostgreSQL cluster with the sales database, read by the role
// "reader", which must give its password over TCP.
struct PostgresServer
{
    QString Dir;
    int Port = -1;
    bool Started = false;

    PostgresServer() = default;
    ~PostgresServer() { Stop(); }
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    bool Start(const QString &dir, const QString &readerPassword)
    {
        Dir = dir;
        Port = FreePort();
        Started = RunScript(PgScript, {"start", Dir, QString::number(Port)}) == 0;
        if (!Started)
            return false;
        bool made = false;
        bool ok = WithDatabase(
            "QPSQL", "127.0.0.1", Port, "postgres", "postgres", "", [&](QSqlDatabase &db) {
                QSqlQuery q(db);
                made = q.exec("CREATE DATABASE sales") &&
                       q.exec("CREATE ROLE reader LOGIN PASSWORD '" + readerPassword + "'");
            });
        ok = ok && made &&
             WithDatabase("QPSQL", "127.0.0.1", Port, "sales", "postgres", "",
                          [&](QSqlDatabase &db) {
                              RunSqlScript(db, SalesScript);
                              CreateTexts(db, "TEXT");
                              QSqlQuery q(db);
                              q.exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader");
                          });
        // The reader logs in with a password; the fixture's superuser stays trusted.
        QFile hba(Dir + "/data/pg_hba.conf");
        if (!ok || !hba.open(QIODevice::ReadOnly))
            return false;
        const QByteArray rules = "host all reader 127.0.0.1/32 scram-sha-256\n" + hba.readAll();
        hba.close();
        ok = WriteFile(Dir + "/data/pg_hba.conf", rules);
        return ok && WithDatabase(
                         "QPSQL", "127.0.0.1", Port, "postgres", "postgres", "",
                         [](QSqlDatabase &db) { QSqlQuery(db).exec("SELECT pg_reload_conf()"); });
    }

    void Stop()
    {
        if (Started)
            RunScript(PgScript, {"stop", Dir});
        Started = false;
    }
};

// The report's rows as the one sheet of a workbook would hold them.
const QByteArray SalesCsv = "id,name,amount,quantity,sold,note\n"
                            "101,Ann,20.25,3,2024-01-05,first\n"
                            "102,Ann,5,1,2024-02-10,\n"
                            "103,Zo\xC3\xAB,12.75,,,no date\n"
                            "104,Bob,,2,2024-03-01,open\n"
                            "105,Zo\xC3\xAB,-7.5,1,2024-12-31,refund\n";
const QString SheetQuery =
    QStringLiteral("select id, name, amount, quantity, sold, note from [Sales$] order by id");

// Sales.xls and Sales.xlsx beside Sales.csv in the folder, made by
// LibreOffice with a profile of its own; false when it cannot run.
bool MakeWorkbooks(const QString &folder)
{
    if (!WriteFile(folder + "/Sales.csv", SalesCsv))
        return false;
    for (const char *format : {"xlsx", "xls:MS Excel 97"}) {
        QProcess office;
        office.start("soffice", {"--headless", "-env:UserInstallation=file://" + folder + "/lo",
                                 "--infilter=CSV:44,34,76,1", "--convert-to", format, "--outdir",
                                 folder, folder + "/Sales.csv"});
        if (!office.waitForFinished(120000) || office.exitCode() != 0)
            return false;
    }
    return QFileInfo::exists(folder + "/Sales.xls") && QFileInfo::exists(folder + "/Sales.xlsx");
}

// A throw-away MariaDB server with the sales database, read by the user
// "reader" with a password over TCP.
struct MariaDbServer
{
    QString Dir;
    int Port = -1;
    bool Started = false;

    MariaDbServer() = default;
    ~MariaDbServer() { Stop(); }
    MariaDbServer(const MariaDbServer &) = delete;
    MariaDbServer &operator=(const MariaDbServer &) = delete;

    bool Start(const QString &dir, const QString &readerPassword)
    {
        Dir = dir;
        // A port found free can be taken by another test's server before ours
        // binds it: try again on a new one, in a fresh folder.
        for (int attempt = 0; attempt < 3 && !Started; ++attempt) {
            if (QFile::exists(Dir + "/server.pid"))
                RunScript(MariaScript, {"stop", Dir});
            QDir(Dir).removeRecursively();
            Port = FreePort();
            Started = RunScript(MariaScript, {"start", Dir, QString::number(Port)}) == 0;
        }
        if (!Started)
            return false;
        QFile script(SalesScript);
        if (!script.open(QIODevice::ReadOnly))
            return false;
        const QByteArray statements =
            "CREATE DATABASE sales CHARACTER SET utf8mb4; USE sales;\n" + script.readAll() +
            "\nCREATE USER 'reader'@'127.0.0.1' IDENTIFIED BY '" + readerPassword.toUtf8() +
            "';\nGRANT SELECT ON sales.* TO 'reader'@'127.0.0.1';\n";
        QProcess client;
        client.start("mariadb", {"--no-defaults", "--socket=" + Dir + "/socket", "-u", "root",
                                 "--default-character-set=utf8mb4"});
        client.write(statements);
        client.closeWriteChannel();
        if (!client.waitForFinished(60000) || client.exitCode() != 0) {
            ADD_FAILURE() << client.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    void Stop()
    {
        if (Started)
            RunScript(MariaScript, {"stop", Dir});
        Started = false;
    }
};

class E2eEngines : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        work = std::make_unique<QTemporaryDir>();
        // The servers run as their own users, who must reach their folders.
        QFile::setPermissions(work->path(), QFile::permissions(work->path()) | QFile::ExeOther |
                                                QFile::ReadOther);
        password = RandomPassword();
        sqliteFile = BuildSQLiteDatabase(SalesScript, work->filePath("sales.sqlite"));
        WithDatabase("QSQLITE", "", -1, sqliteFile, "", "",
                     [](QSqlDatabase &db) { CreateTexts(db, "TEXT"); });
        if (RunScript(PgScript, {"available"}) == 0) {
            pgAvailable = true;
            pgStarted = postgres.Start(work->filePath("pg"), password);
        }
        WriteOdbcConfiguration();
        if (RunScript(FbScript, {"available"}) == 0) {
            fbAvailable = true;
            fbStarted = StartFirebird();
        }
        mariaAvailable = RunScript(MariaScript, {"available"}) == 0;
    }

    // The MariaDB server and the workbooks cost seconds each: only the tests
    // that read them make them, once.
    static bool MariaDbStarted()
    {
        if (mariaAvailable && !mariaTried) {
            mariaTried = true;
            mariaStarted = mariadb.Start(work->filePath("maria"), password);
        }
        return mariaStarted;
    }

    static bool WorkbooksMade()
    {
        if (!workbooksTried) {
            workbooksTried = true;
            workbooksMade = MakeWorkbooks(work->path());
        }
        return workbooksMade;
    }

    static void TearDownTestSuite()
    {
        postgres.Stop();
        mariadb.Stop();
        if (fbStarted)
            RunScript(FbScript, {"stop", fbDir});
        work.reset();
    }

    static void WriteOdbcConfiguration()
    {
        WriteFile(work->filePath("odbcinst.ini"),
                  "[PostgreSQL Unicode]\nDriver=" + PsqlOdbcDriver.toUtf8() +
                      "\n[FreeTDS]\nDriver=libtdsodbc.so\n[MDBTools]\nDriver=libmdbodbc.so\n");
        WriteFile(work->filePath("odbc.ini"),
                  "[SalesPg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" +
                      QByteArray::number(postgres.Port) + "\nDatabase=sales\n");
    }

    static bool StartFirebird()
    {
        fbDir = work->filePath("fb");
        fbPort = FreePort();
        if (RunScript(FbScript, {"start", fbDir, QString::number(fbPort)}) != 0)
            return false;
        fbPassword = QString::fromLatin1(ReadFile(fbDir + "/SYSDBA.password")).trimmed();
        fbDatabase = fbDir + "/sales.fdb";
        // Only isql makes databases; the rows go in through the client
        // library in UTF-8, as the report reads them.
        QProcess isql;
        isql.start("isql-fb", {"-q"});
        isql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' "
                                  "DEFAULT CHARACTER SET UTF8;\n")
                       .arg(FirebirdName(fbDatabase), fbPassword)
                       .toUtf8());
        isql.closeWriteChannel();
        if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
            ADD_FAILURE() << isql.readAllStandardError().toStdString();
            return false;
        }
        return WithDatabase("QIBASE", "", -1, FirebirdName(fbDatabase), "SYSDBA", fbPassword,
                            [](QSqlDatabase &db) {
                                RunSqlScript(db, SalesScript);
                                CreateTexts(db, "BLOB SUB_TYPE TEXT");
                            });
    }

    static QString FirebirdName(const QString &file, int port = 0)
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(port ? port : fbPort).arg(file);
    }

    // Why the servers cannot be run here, or empty.
    static QString MissingServers()
    {
        if (!pgAvailable)
            return "PostgreSQL server programs are not installed (scripts/install-deps)";
        if (!fbAvailable)
            return "the Firebird server is not installed (scripts/install-deps)";
        if (!mariaAvailable)
            return "the MariaDB server is not installed (scripts/install-deps)";
        return QString();
    }

    // The shared template with this engine's header values.
    static QString Template(const QString &name, const QString &type, const QString &dbName,
                            const QString &user, const QString &dsName = QString(),
                            const QString &base = BaseTemplate)
    {
        QStringList lines = QString::fromUtf8(ReadFile(base)).split(u'\n');
        auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', "''") + u'\''; };
        for (QString &line : lines) {
            if (line.startsWith("  DataSourceType = "))
                line = "  DataSourceType = " + type;
            else if (line.startsWith("  DBName = "))
                line = "  DBName = " + quoted(dbName);
            else if (line.startsWith("  DBUserName = "))
                line = "  DBUserName = " + quoted(user);
            else if (line.startsWith("  DSName = ") && !dsName.isEmpty())
                line = "  DSName = " + quoted(dsName);
        }
        const QString path = work->filePath(name + ".dtt");
        WriteFile(path, lines.join(u'\n').toUtf8());
        return path;
    }

    static QString PostgresConString(int port, const QString &database = "sales")
    {
        return QStringLiteral("<CONSTR>Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1;"
                              "Port=%1;Location=%2;")
            .arg(port)
            .arg(database);
    }

    struct Run
    {
        int ExitCode = -1;
        QString StandardError;
        QByteArray Export;
    };

    // fscview headless on a template with a password, on a UTF-8 system that
    // forces no code page (unless `environmentLines` say otherwise); the
    // export as written.
    static Run Fscview(const QString &templateFile, const QString &password,
                       QProcess *started = nullptr, const QStringList &environmentLines = {},
                       const QStringList &switches = {})
    {
        const QString out = work->filePath(QFileInfo(templateFile).baseName() + ".txt");
        QFile::remove(out);
        QProcess local;
        QProcess &program = started ? *started : local;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", work->path());
        environment.insert("ODBCSYSINI", work->path());
        environment.insert("ODBCINI", work->filePath("odbc.ini"));
        environment.insert("LC_ALL", "C.UTF-8");
        environment.remove("FOLIOSCOPE_CODEPAGE");
        environment.insert("FOLIOSCOPE_CONNECT_TIMEOUT", "3");
        for (const QString &line : environmentLines)
            environment.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work->path());
        QStringList arguments{templateFile, "-exporttofile=" + out, "-closewhendone"};
        if (!password.isEmpty())
            arguments << "/password=" + password;
        arguments += switches;
        program.start(FSC_BINARY_DIR "/fscview", arguments);
        if (started)
            return {};
        Run run;
        EXPECT_TRUE(program.waitForFinished(90000)) << "the program must end by itself";
        run.ExitCode = program.exitCode();
        run.StandardError = QString::fromLocal8Bit(program.readAllStandardError());
        run.Export = QFileInfo::exists(out) ? ReadFile(out) : QByteArray();
        return run;
    }

    // The four engines that one template must read alike, named with a prefix.
    struct EngineCase
    {
        QString Name, Type, DBName, User, Password;
    };
    static std::vector<EngineCase> EveryEngine(const QString &prefix)
    {
        return {
            {prefix + "sqlite", "dstADO", sqliteFile, "", ""},
            {prefix + "postgres", "dstADO", PostgresConString(postgres.Port), "reader", password},
            {prefix + "odbc", "dstADO", "<DSN>SalesPg", "reader", password},
            {prefix + "firebird", "dstInterbase", FirebirdName(fbDatabase), "SYSDBA", fbPassword},
        };
    }

    static inline std::unique_ptr<QTemporaryDir> work;
    static inline QString password;
    static inline QString sqliteFile;
    static inline PostgresServer postgres;
    static inline bool pgAvailable = false;
    static inline bool pgStarted = false;
    static inline QString fbDir;
    static inline QString fbDatabase;
    static inline QString fbPassword;
    static inline int fbPort = -1;
    static inline bool fbAvailable = false;
    static inline bool fbStarted = false;
    static inline MariaDbServer mariadb;
    static inline bool mariaAvailable = false;
    static inline bool mariaTried = false;
    static inline bool mariaStarted = false;
    static inline bool workbooksTried = false;
    static inline bool workbooksMade = false;
};

TEST_F(E2eEngines, EveryEngineExportsTheSameText)
{
    if (!MissingServers().isEmpty())
        GTEST_SKIP() << MissingServers().toStdString();
    ASSERT_TRUE(MariaDbStarted()) << "the loopback MariaDB server did not start";
    ASSERT_TRUE(WorkbooksMade()) << "LibreOffice did not make the workbooks (scripts/install-deps)";
    const QString pg = QString::number(postgres.Port);
    const QString maria = QString::number(mariadb.Port);
    // Passwords that come from the engines' own sources stay off the command line.
    const QStringList pgEnvironment{"PGPASSWORD=" + password};
    const QStringList fbEnvironment{"ISC_USER=SYSDBA", "ISC_PASSWORD=" + fbPassword};
    struct Case
    {
        const char *Name;
        QString Type, DBName, User, Password;
        QStringList Environment;
        QString DSName;
    };
    const Case cases[] = {
        {"sqlite", "dstADO", sqliteFile, "", ""},
        {"postgres", "dstADO", PostgresConString(postgres.Port), "reader", password},
        {"postgres-uri", "dstADO", "postgresql://reader@127.0.0.1:" + pg + "/sales", "", "",
         pgEnvironment},
        {"postgres-libpq", "dstADO", "host=127.0.0.1 port=" + pg + " dbname=sales user=reader", "",
         "", pgEnvironment},
        {"odbc", "dstADO", "<DSN>SalesPg", "reader", password},
        {"firebird", "dstInterbase", FirebirdName(fbDatabase), "SYSDBA", fbPassword},
        {"firebird-ado", "dstADO", FirebirdName(fbDatabase), "SYSDBA", fbPassword},
        {"firebird-isc", "dstInterbase", FirebirdName(fbDatabase), "", "", fbEnvironment},
        {"firebird-ado-isc", "dstADO", FirebirdName(fbDatabase), "", "", fbEnvironment},
        {"mariadb-uri", "dstADO", "mysql://reader@127.0.0.1:" + maria + "/sales", "", password},
        {"mariadb-env",
         "dstADO",
         "mysql://reader@127.0.0.1:" + maria + "/sales",
         "",
         "",
         {"MYSQL_PWD=" + password}},
        {"mariadb-ado", "dstADO",
         "<CONSTR>Provider=MySQLProv;Location=127.0.0.1;Port=" + maria + ";Data Source=sales;",
         "reader", password},
        {"mariadb-odbc", "dstADO",
         "<CONSTR>Driver={MySQL ODBC 8.0 Unicode Driver};Server=127.0.0.1;Port=" + maria +
             ";Database=sales;",
         "reader", password},
        {"excel-xls", "dstADO", work->filePath("Sales.xls"), "", "", {}, SheetQuery},
        {"excel-xlsx", "dstADO", work->filePath("Sales.xlsx"), "", "", {}, SheetQuery},
    };
    ASSERT_TRUE(pgStarted) << "the loopback PostgreSQL server did not start";
    ASSERT_TRUE(fbStarted) << "the loopback Firebird server did not start";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const Run run = Fscview(Template(c.Name, c.Type, c.DBName, c.User, c.DSName), c.Password,
                                nullptr, c.Environment);
        EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        EXPECT_EQ(run.Export, ExpectedSales);
    }
}

// Every engine hands over every character of a text and a memo column, and
// the export on a UTF-8 system writes them all, byte for byte.
TEST_F(E2eEngines, EveryEngineKeepsEveryCharacter)
{
    if (!MissingServers().isEmpty())
        GTEST_SKIP() << MissingServers().toStdString();
    ASSERT_TRUE(pgStarted) << "the loopback PostgreSQL server did not start";
    ASSERT_TRUE(fbStarted) << "the loopback Firebird server did not start";
    for (const EngineCase &c : EveryEngine("texts-")) {
        SCOPED_TRACE(c.Name.toStdString());
        const Run run =
            Fscview(Template(c.Name, c.Type, c.DBName, c.User, {}, TextsTemplate), c.Password);
        EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        EXPECT_EQ(run.Export, ExpectedTexts());
        EXPECT_FALSE(run.StandardError.contains("written as")) << run.StandardError.toStdString();
    }
}

// A page the user forces still ends the export; what it cannot hold becomes
// "?" and standard error says once how many characters that was.
TEST(E2eCodePage, AForcedPageEndsTheExportAndCountsWhatItCannotHold)
{
    QTemporaryDir dir;
    const QString database = BuildSQLiteDatabase(SalesScript, dir.filePath("texts.sqlite"));
    WithDatabase("QSQLITE", "", -1, database, "", "",
                 [](QSqlDatabase &db) { CreateTexts(db, "TEXT"); });
    ASSERT_TRUE(QFile::copy(TextsTemplate, dir.filePath("texts.dtt")));
    const QString out = dir.filePath("texts.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("FOLIOSCOPE_CODEPAGE", "1252");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(FSC_BINARY_DIR "/fscview",
                  {dir.filePath("texts.dtt"), "-exporttofile=" + out, "-closewhendone"});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString error = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << error.toStdString();
    EXPECT_EQ(ReadFile(out), QByteArray("Texts\r\n"
                                        "1\tZo\xEB Caf\xE9\tcr\xE8me br\xFBl\xE9"
                                        "e\r\n"
                                        "2\t??????\tmemo ??????, ??\r\n"
                                        "3\t??\t????????\r\n"
                                        "4\tsmile ?\tparty ??\r\n"));
    EXPECT_EQ(error.count("texts.txt: 27 characters have no place in the code page windows-1252 "
                          "and were written as \"?\"."),
              1)
        << error.toStdString();
}

// One template with a date, a float and a Boolean parameter, given in the
// program's formats of a German locale: every engine binds them as their
// types and returns the same rows; SQLite compares ISO date texts.
TEST_F(E2eEngines, TypedParametersSelectTheSameRowsOnEveryEngine)
{
    if (!MissingServers().isEmpty())
        GTEST_SKIP() << MissingServers().toStdString();
    ASSERT_TRUE(pgStarted) << "the loopback PostgreSQL server did not start";
    ASSERT_TRUE(fbStarted) << "the loopback Firebird server did not start";
    const QString sql =
        "select s.id, c.name, s.amount, s.quantity, s.sold, s.note from sales s "
        "join customers c on c.id = s.customer where s.sold >= :Since and s.amount > :Least "
        "and s.paid = :Paid order by s.id";
    const QStringList switches{"/queryparam_Since=[Date][10.02.2024]",
                               "/queryparam_Least=[Float][-10,5]",
                               "/queryparam_Paid=[Boolean][False]"};
    const QStringList german{"LC_ALL=de_DE.UTF-8"};
    const QByteArray expected = "Sales by customer\r\n"
                                "No\tCustomer\tAmount\tQty\tSold\tNote\r\n"
                                "102\tAnn\t5,00\t1\t10.02.2024\t\r\n"
                                "105\tZo\xC3\xAB\t-7,50\t1\t31.12.2024\trefund\r\n"
                                "Total\t\t-2,50\t2\r\n";
    for (const EngineCase &c : EveryEngine("params-")) {
        SCOPED_TRACE(c.Name.toStdString());
        const Run run = Fscview(Template(c.Name, c.Type, c.DBName, c.User, sql), c.Password,
                                nullptr, german, switches);
        EXPECT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        EXPECT_EQ(run.Export, expected);
    }
    // A date that is none stops the run before any query, naming the parameter.
    const Run bad =
        Fscview(Template("params-bad", "dstADO", sqliteFile, "", sql), "", nullptr, german,
                {"/queryparam_Since=[Date][31.02.2024]", "/queryparam_Least=[Float][0]",
                 "/queryparam_Paid=[Boolean][True]"});
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_TRUE(bad.StandardError.contains(
        "The value \"31.02.2024\" of the query parameter Since is not a valid Date."))
        << bad.StandardError.toStdString();
    EXPECT_TRUE(bad.Export.isNull());
}

// Servers that refuse, that take the connection and never answer, and
// logins that fail: the engine's message on standard error, exit code 1,
// no export file, and never the password.
TEST_F(E2eEngines, UnreachableServersAndFailedLoginsEndTheRunWithTheEngineMessage)
{
    if (!MissingServers().isEmpty())
        GTEST_SKIP() << MissingServers().toStdString();
    ASSERT_TRUE(pgStarted) << "the loopback PostgreSQL server did not start";
    ASSERT_TRUE(fbStarted) << "the loopback Firebird server did not start";
    ASSERT_TRUE(MariaDbStarted()) << "the loopback MariaDB server did not start";
    const SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    const int closed = FreePort();
    auto odbc = [](int port) {
        return QStringLiteral("<CONSTR>Provider=MSDASQL;Driver={PostgreSQL Unicode};"
                              "Server=127.0.0.1;Port=%1;Database=sales;")
            .arg(port);
    };
    struct Case
    {
        const char *Name;
        QString Type, DBName, User, Password, Message;
    };
    const Case cases[] = {
        {"pg-closed", "dstADO", PostgresConString(closed), "reader", password,
         "Connection refused"},
        {"odbc-closed", "dstADO", odbc(closed), "reader", password, "Connection refused"},
        {"fb-closed", "dstInterbase", FirebirdName(fbDatabase, closed), "SYSDBA", fbPassword,
         "Unable to complete network request to host \"127.0.0.1\""},
        {"pg-silent", "dstADO", PostgresConString(silent.Port()), "reader", password,
         "timeout expired"},
        {"odbc-silent", "dstADO", odbc(silent.Port()), "reader", password, "timeout expired"},
        {"fb-silent", "dstInterbase", FirebirdName(fbDatabase, silent.Port()), "SYSDBA", fbPassword,
         "did not answer within 3 seconds"},
        {"pg-login", "dstADO", PostgresConString(postgres.Port), "reader", password + "x",
         "password authentication failed for user \"reader\""},
        {"odbc-login", "dstADO", "<DSN>SalesPg", "reader", password + "x",
         "password authentication failed for user \"reader\""},
        {"fb-login", "dstInterbase", FirebirdName(fbDatabase), "SYSDBA", fbPassword + "x",
         "Your user name and password are not defined"},
        {"maria-closed", "dstADO", "mysql://reader@127.0.0.1:" + QString::number(closed) + "/sales",
         "", password, "Can't connect to server on '127.0.0.1'"},
        {"maria-login", "dstADO",
         "mysql://reader@127.0.0.1:" + QString::number(mariadb.Port) + "/sales", "", password + "x",
         "Access denied for user 'reader'"},
        // SQL Server goes through FreeTDS; its own word on a closed port.
        {"mssql-closed", "dstADO",
         "<CONSTR>Provider=SQLOLEDB.1;Data Source=127.0.0.1," + QString::number(closed) +
             ";Initial Catalog=sales;",
         "sa", password, "[FreeTDS]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const Run run = Fscview(Template(c.Name, c.Type, c.DBName, c.User), c.Password);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.StandardError.contains(c.Message)) << run.StandardError.toStdString();
        EXPECT_FALSE(run.StandardError.contains(c.Password)) << "passwords are never shown";
        EXPECT_TRUE(run.Export.isNull()) << "no export file";
    }
}

// Engines that exist only on Windows, and BDE aliases: the message names the
// engine or the alias and says what to do instead; exit code 1, no export.
TEST_F(E2eEngines, FormatsWithoutAnEngineSayWhatToDoInstead)
{
    const QString folder = work->filePath("desktop");
    QDir().mkpath(folder);
    for (const char *file : {"budget.wk1", "book.xlsb", "customer.db", "shop.mdb"})
        WriteFile(folder + u'/' + QLatin1String(file), "not a table");
    struct Case
    {
        const char *Name;
        QString Type, DBName, DSName, Message;
    };
    const Case cases[] = {
        {"oracle-type", "dstOracle", "ORCL", "", "There is no Oracle engine for Linux"},
        {"oracle-provider", "dstADO", "<CONSTR>Provider=OraOLEDB.Oracle;Data Source=ORCL;", "",
         "reads the format: Oracle. Install Oracle's ODBC driver"},
        {"dbisam", "dstDBISAM", folder, "", "There is no DBISAM engine for Linux"},
        {"absolute", "dstAbsoluteDatabase", folder + "/sales.abs", "",
         "There is no Absolute Database engine for Linux"},
        {"paradox", "dstADO", folder, "customer.db", "reads the format: Paradox. Export"},
        {"lotus", "dstADO", folder + "/budget.wk1", "", "reads the format: Lotus. Save the sheet"},
        {"xlsb", "dstADO", folder + "/book.xlsb", "", "Save the workbook as an Excel workbook"},
        // Access files are read by MDBTools, which says little about a file it cannot read.
        {"access", "dstADO", folder + "/shop.mdb", "", "is no Access database (.mdb, .accdb)"},
        {"access-missing", "dstADO", "<FILE>" + folder + "/gone.mdb", "",
         "Database file does not exist: " + folder + "/gone.mdb"},
        {"bde-alias", "dstBDE", "DBDEMOS", "customer",
         "\"DBDEMOS\" is no database file, folder, ODBC data source or connection string here. "
         "BDE aliases do not exist on Linux"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const Run run = Fscview(Template(c.Name, c.Type, c.DBName, "", c.DSName), QString());
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.StandardError.contains(c.Message)) << run.StandardError.toStdString();
        EXPECT_TRUE(run.Export.isNull()) << "no export file";
    }
}

// A PostgreSQL server that shuts down while the report's statement runs: the
// read ends with the server's word instead of waiting, and nothing is written.
TEST_F(E2eEngines, ServerStoppedDuringTheReadEndsTheRun)
{
    if (!pgAvailable)
        GTEST_SKIP() << "PostgreSQL server programs are not installed (scripts/install-deps)";
    PostgresServer server;
    ASSERT_TRUE(server.Start(work->filePath("pg-stopped"), password));
    const QString file = Template("stopped", "dstADO", PostgresConString(server.Port), "reader",
                                  "select pg_sleep(60) as id");
    QProcess program;
    Fscview(file, password, &program);
    ASSERT_TRUE(program.waitForStarted());
    // Wait, a bounded number of times, until the statement is running.
    bool running = false;
    for (int tries = 0; tries < 300 && !running && program.state() == QProcess::Running; ++tries) {
        WithDatabase("QPSQL", "127.0.0.1", server.Port, "postgres", "postgres", "",
                     [&](QSqlDatabase &db) {
                         QSqlQuery q(db);
                         // Prepared statements show as EXECUTE: the reader's
                         // one active session is the report's.
                         running = q.exec("SELECT 1 FROM pg_stat_activity WHERE "
                                          "state = 'active' AND usename = 'reader'") &&
                                   q.next();
                     });
        if (!running)
            QThread::msleep(100);
    }
    ASSERT_TRUE(running) << program.readAllStandardError().toStdString();
    server.Stop();
    ASSERT_TRUE(program.waitForFinished(90000)) << "the program must end by itself";
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(error.contains("terminating connection due to administrator command"))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work->filePath("stopped.txt")));
}

} // namespace
