// Rows read straight from the MariaDB client library must be the rows the
// driver hands out: same fields, same types, same values, for every column
// type. The server runs on loopback, started and stopped by mariadb_server.sh.
#include "connect/mariadb_rows.h"
#include "platform/recordset.h"
#include "support/free_port.h"

#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// FSC_SOURCE_DIR is pasted in at compile time; the script runs through bash with a subcommand of
// available, start or stop.
const QString ServerScript = QStringLiteral(FSC_SOURCE_DIR "/tests/connect/mariadb_server.sh");
// The reader account's password, matching IDENTIFIED BY in KindsTable.
const QString Password = QStringLiteral("rows-test");

// Gives the script's exit code, or -1 if it ran longer than two minutes or did not exit normally,
// so callers test for 0.
int RunScript(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("bash"), QStringList{ServerScript} + arguments);
    if (!process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Row one holds ordinary values, row two each column's extreme or empty value, and row three nulls
// throughout. So each of the 28 column types is read set, at its limit and null. The reader
// account may only select.
const char *const KindsTable = R"(
CREATE DATABASE kinds CHARACTER SET utf8mb4;
USE kinds;
CREATE TABLE t (
  ti TINYINT, tu TINYINT UNSIGNED, si SMALLINT, su SMALLINT UNSIGNED, mi MEDIUMINT,
  i INT, iu INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, yr YEAR,
  f FLOAT, d DOUBLE, dc DECIMAL(12,2), big DECIMAL(30,10),
  dt DATE, tm TIME, dtt DATETIME, dtm DATETIME(3), ts TIMESTAMP NULL,
  c CHAR(5), vc VARCHAR(40), tx TEXT, vb VARBINARY(10), bl BLOB,
  en ENUM('a','b'), st SET('x','y'), bt BIT(8), bo BOOLEAN);
INSERT INTO t VALUES
  (1, 2, 3, 4, 5, 6, 7, 8, 9, 2024, 1.5, 2.25, 1234.5, 0.1234567891, '2024-02-29', '12:34:56',
   '2024-02-29 23:59:58', '2024-02-29 23:59:58.123', '2024-01-02 03:04:05', 'ab', 'Grüße €',
   'long text', 'b\0n', 'blob', 'b', 'x,y', b'101', TRUE),
  (-128, 255, -32768, 65535, -8388608, -2147483648, 4294967295, -9223372036854775808,
   18446744073709551615, 1901, -3.4e38, -1.7e308, -9999999999.99, 12345678901234567890.0123456789,
   '1000-01-01', '-838:59:59', '9999-12-31 23:59:59', '1970-01-01 00:00:00.001', NULL, '', '',
   '', '', '', 'a', '', b'0', FALSE),
  (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
CREATE USER 'reader'@'127.0.0.1' IDENTIFIED BY 'rows-test';
GRANT SELECT ON kinds.* TO 'reader'@'127.0.0.1';
)";

// One server serves the whole suite. Its state is static, so SetUp can skip or fail each test from
// what SetUpTestSuite found.
class MariaDbRowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        available = RunScript({"available"}) == 0;
        if (!available)
            return;
        work = std::make_unique<QTemporaryDir>();
        dir = work->filePath("maria");
        // A free port for this run, handed to the script and later to the driver.
        port = FreePort();
        started = RunScript({"start", dir, QString::number(port)}) == 0;
        if (!started)
            return;
        QProcess client;
        client.start("mariadb", {"--no-defaults", "--socket=" + dir + "/socket", "-u", "root",
                                 "--default-character-set=utf8mb4"});
        client.write(KindsTable);
        client.closeWriteChannel();
        // A failed load clears started, so each test then fails in SetUp; the client's error
        // output is reported here once.
        started = client.waitForFinished(60000) && client.exitCode() == 0;
        if (!started)
            ADD_FAILURE() << client.readAllStandardError().toStdString();
    }

    static void TearDownTestSuite()
    {
        // Only a started server is stopped; the temporary folder holding its data is removed
        // after.
        if (started)
            RunScript({"stop", dir});
        work.reset();
    }

    void SetUp() override
    {
        if (!available)
            GTEST_SKIP() << "MariaDB server programs are not installed (scripts/install-deps)";
        ASSERT_TRUE(started) << "the loopback MariaDB server did not start";
        // The named connection is added per test and removed in TearDown. db is reset first,
        // because removeDatabase warns of a connection still in use.
        db = QSqlDatabase::addDatabase("QMYSQL", "rows-test");
        db.setHostName("127.0.0.1");
        db.setPort(port);
        db.setDatabaseName("kinds");
        ASSERT_TRUE(db.open("reader", Password)) << db.lastError().text().toStdString();
    }

    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("rows-test");
    }

    static QString Describe(const QVariant &v)
    {
        // Type name and text together, since a failure can be about the type as much as the value.
        return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
    }

    static inline std::unique_ptr<QTemporaryDir> work;
    static inline QString dir;
    static inline int port = -1;
    static inline bool available = false;
    static inline bool started = false;
    QSqlDatabase db;
};

TEST_F(MariaDbRowsTest, ReadsWhatTheDriverReadsForEveryColumnType)
{
    ASSERT_TRUE(MariaDbRows::Supports(db));
    // Statements with parameters are prepared on the server and fetched row
    // by row; their values must still read as the driver reads them.
    struct Case
    {
        QString Statement;
        std::vector<QVariant> Parameters;
    };
    const Case cases[] = {
        {"select * from t", {}},
        {"select ti + 1, concat(vc, '!'), count(*) over (), sum(dc) over (), now() is not null "
         "from t",
         {}},
        {"select * from t where 1 = 0", {}},
        {"select * from t where i = ? or i is null", {QVariant(qint64(6))}},
        {"select * from t where dt < ? and dtt >= ?",
         {QVariant(QDate(2000, 1, 1)), QVariant(QDateTime(QDate(1999, 1, 1), QTime(0, 0)))}},
        {"select vc from t where vc = ?", {QVariant(QStringLiteral("Grüße €"))}},
        {"select vc from t where bl = ?", {QVariant(QByteArray("blob"))}},
        {"select * from t where d > ? and bo = ? and tm <> ? and ? is null and bi > ? and vc <> ?",
         {QVariant(1.25), QVariant(true), QVariant(QTime(1, 2, 3)), QVariant(),
          QVariant(qint64(-9223372036854775807LL)),
          QVariant(QStringLiteral("x'; drop table t; --"))}},
    };
    // The driver's own read of each statement is the reference: it runs first, and MariaDbRows
    // must then give the same fields, types, lengths and values.
    for (const Case &c : cases) {
        const QString &statement = c.Statement;
        SCOPED_TRACE(statement.toStdString());
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ASSERT_TRUE(query.prepare(statement));
        for (size_t i = 0; i < c.Parameters.size(); ++i)
            query.bindValue(static_cast<int>(i), c.Parameters[i]);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        const QSqlRecord record = query.record();
        std::vector<std::vector<QVariant>> expected;
        while (query.next()) {
            std::vector<QVariant> row;
            for (int i = 0; i < record.count(); ++i)
                row.push_back(query.isNull(i) ? QVariant() : query.value(i));
            expected.push_back(row);
        }
        // finish frees the driver's result before MariaDbRows runs on the same connection.
        query.finish();
        // A parameterised case that reads no row would test nothing; only a statement without '?'
        // may come back empty.
        ASSERT_FALSE(expected.empty() && statement.contains('?')) << "the case reads no row";

        MariaDbRows rows(db, statement, c.Parameters);
        ASSERT_EQ(rows.Count(), record.count());
        for (int i = 0; i < record.count(); ++i) {
            EXPECT_EQ(rows.Field(i).name(), record.field(i).name());
            EXPECT_EQ(rows.Field(i).metaType(), record.field(i).metaType())
                << record.field(i).name().toStdString() << ": " << record.field(i).metaType().name()
                << " expected, got " << rows.Field(i).metaType().name();
            EXPECT_EQ(rows.Field(i).length(), record.field(i).length())
                << record.field(i).name().toStdString();
        }
        size_t r = 0;
        for (; rows.Next(); ++r) {
            ASSERT_LT(r, expected.size());
            for (int i = 0; i < rows.Count(); ++i) {
                const QVariant &want = expected[r][static_cast<size_t>(i)];
                const QVariant got = rows.Value(i);
                // Types are compared as well, because QVariant equality can hold across numeric
                // types, such as a qint64 6 and an int 6.
                EXPECT_TRUE(got.metaType() == want.metaType() && got == want)
                    << "row " << r << " " << record.field(i).name().toStdString() << ": "
                    << Describe(want).toStdString() << " expected, got "
                    << Describe(got).toStdString();
            }
        }
        // ASSERT_LT stops on an extra row; this check catches a missing one.
        EXPECT_EQ(r, expected.size());
    }
}

// A text longer than the room first set aside for its column comes whole, in
// every row, and the columns beside it keep their values. (The driver itself
// reads no row of this statement.)
TEST_F(MariaDbRowsTest, ALongTextComesWhole)
{
    const QString longText(3000, QChar(0x20AC)); // 9000 bytes
    // Rows come in descending i: 6, then the minimum int, then the null row last. That is the
    // order of the vc values in besides.
    MariaDbRows rows(db, "select ?, vc from t order by i desc", {QVariant(longText)});
    const QVariant besides[] = {QVariant(QString("Grüße €")), QVariant(QString("")), QVariant()};
    for (const QVariant &vc : besides) {
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Value(0).toString(), longText);
        EXPECT_EQ(rows.Value(1), vc);
    }
    EXPECT_FALSE(rows.Next());
}

TEST_F(MariaDbRowsTest, AFailingStatementCarriesTheServersMessage)
{
    const std::vector<QVariant> none;
    const std::vector<QVariant> one{QVariant(qint64(1))};
    // Once with no parameter and once with one, so both the plain and the prepared route must
    // carry the message.
    for (const auto *parameters : {&none, &one}) {
        SCOPED_TRACE(parameters->size());
        const QString where = parameters->empty() ? "" : " where x = ?";
        try {
            MariaDbRows rows(db, "select nothing from nowhere" + where, *parameters);
            FAIL() << "the statement ran";
        } catch (const RecordSetError &e) {
            EXPECT_TRUE(e.message().contains("nowhere")) << e.message().toStdString();
        }
        // The connection stays usable, also after a statement read only in part.
        {
            // part reads one of three rows and is destroyed at the closing brace; the next
            // statement shows that the unread rows left nothing pending.
            MariaDbRows part(db,
                             parameters->empty() ? "select * from t" : "select * from t where ?",
                             *parameters);
            EXPECT_TRUE(part.Next());
        }
        MariaDbRows rows(db, "select 1");
        EXPECT_TRUE(rows.Next());
    }
}

} // namespace
