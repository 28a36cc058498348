/*
 * Checks how SettingsFromConnectionString turns OLE DB and ODBC connection strings into
 * SqlSettings for the engines this system has. Text, dBASE and Excel sources go to the program's
 * own folder and file drivers. Access and SQL Server strings are rewritten for the MDBTools and
 * FreeTDS ODBC drivers, MySQL strings are split into host, port, database and user, and psqlODBC
 * strings gain cursor fetching. The second argument lists the installed ODBC drivers, and that
 * list decides whether a named driver is kept. Formats with no engine must throw ConnectError,
 * naming the format and leaving the password out.
 */
#include "connect/sql_connection.h"

#include <gtest/gtest.h>

namespace {

// Driver names treated as installed. Because "ODBC Driver 17 for SQL Server" is in this list, a
// string naming it keeps its own driver instead of being moved to FreeTDS.
const QStringList Installed{"PostgreSQL Unicode", "SQLite3", "MDBTools", "FreeTDS",
                            "ODBC Driver 17 for SQL Server"};

// Each case gives the expected Driver, DatabaseName, HostName, Port, UserName and Kind. Port is -1
// and host and user are empty wherever the string gives none. For ODBC targets DatabaseName holds
// the whole driver string, while for MySQL it holds only the database.
TEST(JetProviders, StringsReachTheEnginesOfThisSystem)
{
    struct Case
    {
        QString connection;
        QString driver;
        QString database;
        QString host;
        int port;
        QString user;
        TDBDrv kind;
    } cases[] = {
        // Jet and ACE text and dBASE folders go to our readers.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/text;Extended Properties=\"Text;HDR=No\"",
         TextFolderDriver, "/d/text", "", -1, "", ddTXT},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=/d/text;Extensions=asc,csv,tab,txt;",
         TextFolderDriver, "/d/text", "", -1, "", ddTXT},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\d\\dbf;Extended Properties=dBASE IV;"
         "User ID=Admin;",
         DbaseFolderDriver, "C:/d/dbf", "", -1, "Admin", ddDBASE},
        {"Provider=Microsoft.ACE.OLEDB.12.0;dBASE 5.0;DATABASE=/d;", DbaseFolderDriver, "/d", "",
         -1, "", ddDBASE},
        // The ODBC desktop drivers' strings, as folders are given them.
        {DesktopFolderConnectionString("/d/t", ".txt", ddUnknown), TextFolderDriver, "/d/t", "", -1,
         "", ddTXT},
        {"Provider=MSDASQL;Driver={Microsoft dBase Driver (*.dbf)};DriverId=277;DefaultDir=/d;",
         DbaseFolderDriver, "/d", "", -1, "", ddDBASE},
        {"Driver={Microsoft Visual FoxPro Driver};SourceType=DBF;SourceDB=/d/free;",
         DbaseFolderDriver, "/d/free", "", -1, "", ddDBASE},
        // Access files through MDBTools.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\db\\shop.mdb;", "QODBC",
         "DRIVER={MDBTools};DBQ=C:/db/shop.mdb;", "", -1, "", ddACCESS},
        {"Driver={Microsoft Access Driver (*.mdb)};DBQ=/db/shop.mdb;", "QODBC",
         "DRIVER={MDBTools};DBQ=/db/shop.mdb;", "", -1, "", ddACCESS},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/db/shop.accdb;", "QODBC",
         "DRIVER={MDBTools};DBQ=/db/shop.accdb;", "", -1, "", ddACCESS},
        // SQL Server through FreeTDS; a driver that is installed is used as named.
        {"Provider=SQLOLEDB.1;Data Source=srv,1533;Initial Catalog=sales;User ID=sa;Password=pw;",
         "QODBC", "DRIVER={FreeTDS};Server=srv;Port=1533;Database=sales;ClientCharset=UTF-8;", "",
         -1, "sa", ddMSSQL},
        {"Provider=SQLNCLI11;Server=(local)\\SQLEXPRESS;Database=x;", "QODBC",
         "DRIVER={FreeTDS};Server=localhost\\SQLEXPRESS;Database=x;ClientCharset=UTF-8;", "", -1,
         "", ddMSSQL},
        {"Driver={SQL Server};Server=tcp:db.example,1433;Database=d;UID=u;PWD=p;", "QODBC",
         "DRIVER={FreeTDS};Server=db.example;Port=1433;Database=d;ClientCharset=UTF-8;", "", -1,
         "u", ddMSSQL},
        {"Driver={ODBC Driver 17 for SQL Server};Server=h;Database=d;", "QODBC",
         "Driver={ODBC Driver 17 for SQL Server};Server=h;Database=d;", "", -1, "", ddMSSQL},
        // MySQL natively, from its OLE DB provider and its ODBC driver's strings.
        {"Provider=MySQLProv;Location=dbhost;Data Source=shop;User Id=me;Password=pw;", "QMYSQL",
         "shop", "dbhost", -1, "me", ddMYSQL},
        {"Driver={MySQL ODBC 8.0 Unicode Driver};Server=h;Port=3307;Database=shop;User=me;",
         "QMYSQL", "shop", "h", 3307, "me", ddMYSQL},
        // Excel workbooks go to our reader, whichever provider or driver names them.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/b.xls;Extended Properties=\"Excel 8.0;"
         "HDR=Yes\";",
         ExcelFileDriver, "/d/b.xls", "", -1, "", ddExcel},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\d\\b.xlsx;Extended Properties=\"Excel "
         "12.0 Xml;HDR=NO\";",
         ExcelFileDriver, "C:/d/b.xlsx", "", -1, "", ddExcel},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/m.xlsm;", ExcelFileDriver, "/d/m.xlsm",
         "", -1, "", ddExcel},
        {"Driver={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)};DBQ=/d/a.xlsx;",
         ExcelFileDriver, "/d/a.xlsx", "", -1, "", ddExcel},
        // Strings that worked before keep working.
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=db;", "QODBC",
         "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=db;UseDeclareFetch=1;"
         "Fetch=2000;",
         "", -1, "", ddPGSQL},
    };
    // Among the rules these cases fix: Windows paths come back with forward slashes (C:\d\dbf
    // gives C:/d/dbf). "Data Source=srv,1533" splits into Server=srv and Port=1533, "(local)"
    // becomes localhost and a "tcp:" prefix is dropped. A User ID or UID goes to UserName, and no
    // Password or PWD value reaches the ODBC string. "Provider=MSDASQL" is dropped, and PostgreSQL
    // strings gain UseDeclareFetch=1;Fetch=2000;.
    for (const Case &c : cases) {
        const SqlSettings s = SettingsFromConnectionString(c.connection, Installed);
        const std::string what = c.connection.toStdString();
        EXPECT_EQ(s.Driver, c.driver) << what;
        EXPECT_EQ(s.DatabaseName, c.database) << what;
        EXPECT_EQ(s.HostName, c.host) << what;
        EXPECT_EQ(s.Port, c.port) << what;
        EXPECT_EQ(s.UserName, c.user) << what;
        EXPECT_EQ(s.Kind, c.kind) << what;
    }
    // ConnectOptions carries the Extended Properties value without its outer quotes. The semicolon
    // inside Delimited(;) stays part of that value instead of ending it.
    EXPECT_EQ(SettingsFromConnectionString(
                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d;Extended Properties=\"Text;"
                  "HDR=No;FMT=Delimited(;)\"",
                  Installed)
                  .ConnectOptions,
              "Text;HDR=No;FMT=Delimited(;)");
}

// psqlODBC would hold a whole result in memory; other drivers and strings
// that decide for themselves go through as written.
TEST(JetProviders, PsqlOdbcReadsThroughACursorUnlessTheStringSaysOtherwise)
{
    // The expected value is the full ODBC string handed to the driver, read back through
    // DatabaseName.
    struct Case
    {
        QString connection;
        QString database;
    } cases[] = {
        {"Driver={PostgreSQL ANSI};Server=h;Database=d",
         "Driver={PostgreSQL ANSI};Server=h;Database=d;UseDeclareFetch=1;Fetch=2000;"},
        {"Provider=MSDASQL;Driver={/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so};Server=h;",
         "Driver={/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so};Server=h;UseDeclareFetch=1;"
         "Fetch=2000;"},
        {"Driver={PostgreSQL Unicode};Server=h;UseDeclareFetch=0;",
         "Driver={PostgreSQL Unicode};Server=h;UseDeclareFetch=0;"},
        {"Driver={PostgreSQL Unicode};Server=h;usedeclarefetch=1;Fetch=50",
         "Driver={PostgreSQL Unicode};Server=h;usedeclarefetch=1;Fetch=50"},
        {"Driver={ODBC Driver 17 for SQL Server};Server=h;Database=d;",
         "Driver={ODBC Driver 17 for SQL Server};Server=h;Database=d;"},
        {"DSN=SalesPg;Server=h;", "DSN=SalesPg;Server=h;"},
    };
    // psqlODBC is recognised by a PostgreSQL driver name or by a path to psqlodbcw.so.
    // UseDeclareFetch=1;Fetch=2000; is then appended, after a ";" is added when the string lacks
    // one, so "Database=d" gains ";". A UseDeclareFetch key in any letter case leaves the string
    // as written, even without a trailing ";". So does a DSN string, since it names no driver.
    for (const Case &c : cases)
        EXPECT_EQ(SettingsFromConnectionString(c.connection, Installed).DatabaseName, c.database)
            << c.connection.toStdString();
}

// Every case names a source that no installed engine serves, either because the format has none
// here or because the driver that would serve it is missing from the list passed in.
TEST(JetProviders, FormatsWithoutAnEngineFailNamingTheFormat)
{
    struct Case
    {
        QString connection;
        QStringList installed;
        QStringList named; // parts the message must hold
    } cases[] = {
        {"Provider=MSDAORA;Data Source=orcl;", Installed, {"Oracle", "Oracle's ODBC driver"}},
        {"Provider=OraOLEDB.Oracle;Data Source=orcl;", Installed, {"Oracle"}},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d;Extended Properties=Paradox 5.x;",
         Installed,
         {"Paradox"}},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/b.xlsb;Extended Properties=\"Excel "
         "12.0\";",
         Installed,
         {"/d/b.xlsb", "Save the workbook as an Excel workbook (.xlsx)"}},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d;Extended Properties=Lotus WK3;",
         Installed,
         {"Lotus", "Save the sheet as an Excel workbook"}},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/p.htm;Extended Properties=HTML Import;",
         Installed,
         {"HTML"}},
        {"Driver={Microsoft Paradox Driver (*.db )};DriverID=26;DefaultDir=/d;",
         Installed,
         {"Paradox"}},
        {"Driver={Microsoft Visual FoxPro Driver};SourceType=DBC;SourceDB=/d/a.dbc;",
         Installed,
         {"Visual FoxPro"}},
        // A stand-in driver that is not installed names itself and its package.
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/db/shop.mdb;",
         {},
         {"Microsoft Access", "MDBTools", "odbc-mdbtools"}},
        {"Provider=SQLOLEDB;Data Source=srv;", {}, {"SQL Server", "FreeTDS", "tdsodbc"}},
        // A string that names no provider at all stands for itself, without its password.
        {"Data Source=x;User ID=u;Password=secret;", Installed, {"Data Source=x;User ID=u;"}},
    };
    // Each call must throw ConnectError. Every expected part has to appear in the message and
    // "secret" must not, although only the last case carries it. With an empty installed list, the
    // Access and SQL Server cases name the missing ODBC driver and its package. The .xlsb and
    // Lotus cases advise saving as an Excel workbook, and the no-provider case echoes its string
    // without the Password pair.
    for (const Case &c : cases) {
        try {
            SettingsFromConnectionString(c.connection, c.installed);
            ADD_FAILURE() << "no error for " << c.connection.toStdString();
        } catch (const ConnectError &e) {
            for (const QString &part : c.named)
                EXPECT_TRUE(e.message().contains(part))
                    << e.message().toStdString() << " lacks " << part.toStdString();
            // Checked in every case, so that no error path copies a password into its message.
            EXPECT_FALSE(e.message().contains("secret")) << e.message().toStdString();
        }
    }
}

} // namespace
