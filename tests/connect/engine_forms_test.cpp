// The connection forms that users of PostgreSQL, MySQL/MariaDB and Firebird
// write, as the engine settings they reach.
#include "connect/engine_forms.h"
#include "connect/sql_connection.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineForms, UsersOwnFormsReachTheirEngine)
{
    struct Case
    {
        QString form;
        QString driver, host;
        int port;
        QString database, user, password;
    } cases[] = {
        {"postgresql://reader@127.0.0.1:5433/sales", "QPSQL", "127.0.0.1", 5433, "sales", "reader",
         ""},
        {"postgres://me:s%40cret@db.example/shop", "QPSQL", "db.example", -1, "shop", "me",
         "s@cret"},
        // The socket folder as a query setting, as libpq takes it.
        {"postgresql:///sales?host=/var/run/postgresql", "QPSQL", "/var/run/postgresql", -1,
         "sales", "", ""},
        {"host=127.0.0.1 port=5432 dbname=sales user=reader", "QPSQL", "127.0.0.1", 5432, "sales",
         "reader", ""},
        {"dbname = 'my sales'  host=h password='it\\'s'", "QPSQL", "h", -1, "my sales", "", "it's"},
        {"mysql://reader@127.0.0.1:3307/sales", "QMYSQL", "127.0.0.1", 3307, "sales", "reader", ""},
        {"mariadb://u:p@dbhost/shop", "QMYSQL", "dbhost", -1, "shop", "u", "p"},
        {"mysql:///shop", "QMYSQL", "localhost", -1, "shop", "", ""},
        {"127.0.0.1/3051:/srv/db/sales.fdb", "QIBASE", "", -1, "127.0.0.1/3051:/srv/db/sales.fdb",
         "", ""},
        {"dbserver:/srv/db/sales.fdb", "QIBASE", "", -1, "dbserver:/srv/db/sales.fdb", "", ""},
        {"dbserver/gds_db:C:\\data\\SALES.GDB", "QIBASE", "", -1,
         "dbserver/gds_db:C:\\data\\SALES.GDB", "", ""},
        {"inet://dbserver:3051//srv/db/sales.fdb", "QIBASE", "", -1,
         "dbserver/3051:/srv/db/sales.fdb", "", ""},
    };
    for (const Case &c : cases) {
        const std::string what = c.form.toStdString();
        const QString converted = ConnectionStringOfEngineForm(c.form);
        ASSERT_FALSE(converted.isEmpty()) << what;
        const SqlSettings s = SettingsFromConnectionString(converted, QStringList());
        EXPECT_EQ(s.Driver, c.driver) << what;
        EXPECT_EQ(s.HostName, c.host) << what;
        EXPECT_EQ(s.Port, c.port) << what;
        EXPECT_EQ(s.DatabaseName, c.database) << what;
        EXPECT_EQ(s.UserName, c.user) << what;
        EXPECT_EQ(s.Password, c.password) << what;
    }
}

TEST(EngineForms, LibpqSettingsWithoutAKeyOfTheirOwnReachTheClient)
{
    const SqlSettings s = SettingsFromConnectionString(
        ConnectionStringOfEngineForm("host=h dbname=d sslmode=require application_name=report"),
        QStringList());
    EXPECT_TRUE(s.ConnectOptions.contains("sslmode=require;application_name=report"))
        << s.ConnectOptions.toStdString();
    EXPECT_TRUE(s.ConnectOptions.contains("connect_timeout=")) << s.ConnectOptions.toStdString();
}

// Names that merely look a little like one of the forms stay what they were.
TEST(EngineForms, OtherNamesAreNoEngineForm)
{
    for (const char *name :
         {"SalesDSN", "C:\\data\\sales.fdb", "/srv/db/sales.fdb", "sales.fdb",
          "Driver={PostgreSQL Unicode};Server=h;", "DSN=x;UID=u", "Reports:2024", "host=h;dbname=d",
          "hostname=h dbname=d", "port=5432", "http://example.org/db", "dbname='unclosed"})
        EXPECT_TRUE(ConnectionStringOfEngineForm(QString::fromLatin1(name)).isEmpty()) << name;
}

} // namespace
