#include "connect/connection_strings.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionStrings, PrefixesFixNameTypeByEngine)
{
    struct Case
    {
        QString name;
        PrefixEngine engine;
        QString rest;
        TDBInfoNameType type;
    } cases[] = {
        {"<FILE>/d/a.fdb", PrefixEngine::InterBase, "/d/a.fdb", dntFile},
        {"<file>/d/a.mdb", PrefixEngine::ADO, "/d/a.mdb", dntFile},
        {"<FOLDER>/d", PrefixEngine::ADO, "/d", dntFolder},
        {"<FOLDER>/d", PrefixEngine::InterBase, "<FOLDER>/d", dntUnknown},
        {"<odbcdsn>Sales", PrefixEngine::ADO, "Sales", dntAlias},
        {"<ALIAS>Sales", PrefixEngine::BDE, "Sales", dntAlias},
        {"<CONSTR>DSN=x;", PrefixEngine::ADO, "DSN=x;", dntConString},
        {"<CONSTRING>DSN=x;", PrefixEngine::ADO, "DSN=x;", dntConString},
        {"<ConnectionString>DSN=x;", PrefixEngine::ADO, "DSN=x;", dntConString},
        {"<CONSTR>DSN=x;", PrefixEngine::BDE, "<CONSTR>DSN=x;", dntUnknown},
        {"/d/plain.db", PrefixEngine::ADO, "/d/plain.db", dntUnknown},
    };
    for (const Case &c : cases) {
        const PrefixedName got = SplitNamePrefix(c.name, c.engine);
        EXPECT_EQ(got.Name, c.rest) << c.name.toStdString();
        EXPECT_EQ(got.NameType, c.type) << c.name.toStdString();
    }
}

TEST(ConnectionStrings, ExtensionsDecideFileKinds)
{
    struct Case
    {
        const char *name;
        TDBDrv kind;
    } cases[] = {
        {"a.TXT", ddTXT},
        {"a.csv", ddTXT},
        {"a.asc", ddTXT},
        {"a.tab", ddTXT},
        {"a.dbf", ddDBASE},
        {"a.db", ddPDOX},
        {"a.htm", ddHTML},
        {"C:\\x\\a.MDB", ddACCESS},
        {"a.accdb", ddACCESS},
        {"a.gdb", ddIB},
        {"a.ib", ddIB},
        {"a.fdb", ddFB},
        {"a.xlsb", ddExcel},
        {"a.dbc", ddVFoxPro},
        {"a.sdf", ddMSSQLCE},
        {"a.sqlite", ddUnknown},
        {"dir.d/noext", ddUnknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileKindFromExtension(QString::fromUtf8(c.name)), c.kind) << c.name;
}

TEST(ConnectionStrings, DriverKindFromNameTakesTheFirstRuleThatMatches)
{
    struct Case
    {
        const char *text;
        TDBDrv kind;
    } cases[] = {
        {"Firebird/InterBase(r) driver", ddIB},
        {"Firebird ODBC", ddFB},
        {"PostgreSQL Unicode", ddPGSQL},
        {"Adaptive Server Anywhere", ddSQLAnywhere},
        {"MySQL ODBC 8.0", ddMYSQL},
        {"OraOLEDB.Oracle", ddORA},
        {"Microsoft Access Driver (*.mdb)", ddACCESS},
        {"Microsoft Excel Driver (*.xls)", ddExcel},
        {"SQLOLEDB.1", ddMSSQL},
        {"Microsoft Paradox Driver (*.db )", ddPDOX},
        {"Microsoft Text Driver (*.txt; *.csv)", ddTXT},
        {"text", ddTXT},
        {"Microsoft Visual FoxPro Driver", ddVFoxPro},
        {"FoxPro files", ddFoxPro},
        {"dBASE", ddDBASE},
        {"Microsoft dBase Driver (*.dbf)", ddDBASE},
        {"MSXML provider", ddXML},
        {"SQLite3", ddNoMatter},
        {"", ddNoMatter},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DriverKindFromName(QString::fromUtf8(c.text)), c.kind) << c.text;
    EXPECT_EQ(DriverKindName(ddMSSQL), "SQL Server");
    EXPECT_EQ(DriverKindName(ddSQLite), "");
}

TEST(ConnectionStrings, KeyValueAndRemoval)
{
    EXPECT_EQ(ConnectionKeyValue("DSN=a;UID='bob';PWD=x", "uid="), "'bob'");
    EXPECT_EQ(ConnectionKeyValue("DSN=a;PWD=x", "PWD="), "");
    EXPECT_EQ(ConnectionKeyValue("Extended Properties=\"DSN=a\"", "DSN="), "a");
    EXPECT_EQ(ConnectionKeyValue("DSN=a;", "UID="), "");

    struct Case
    {
        QString key, before, after;
        bool found;
    } cases[] = {
        {"PWD", "DSN=a;PWD=secret;UID=b;", "DSN=a;UID=b;", true},
        {"PASSWORD", "Password=secret;DSN=a;", "DSN=a;", true},
        {"PASSWORD", "DSN=a;Jet OLEDB:Database Password=s;", "DSN=a;Jet OLEDB:Database Password=s;",
         false},
        {"Jet OLEDB:Database Password", "X=1; Jet OLEDB:Database Password=s;Y=2", "X=1; Y=2", true},
        {"PWD", "DSN=a;PWD=last", "DSN=a;", true},
    };
    for (const Case &c : cases) {
        QString text = c.before;
        EXPECT_EQ(RemoveConnectionKey(c.key, text), c.found) << c.before.toStdString();
        EXPECT_EQ(text, c.after) << c.before.toStdString();
    }
}

TEST(ConnectionStrings, CredentialsGoUnderTheKeysOfTheStringsKind)
{
    struct Case
    {
        QString in, user, password;
        bool setPassword, setUser;
        QString out;
    } cases[] = {
        // provider strings take USER ID / PASSWORD
        {"Provider=SQLOLEDB;Data Source=srv", "sa", "pw", true, true,
         "Provider=SQLOLEDB;Data Source=srv;USER ID=sa;PASSWORD=pw;"},
        // ODBC strings take UID / PWD
        {"DSN=Sales;", "bob", "pw", true, true, "DSN=Sales;UID=bob;PWD=pw;"},
        {"Driver={SQLite3};Database=/x", "bob", "", true, true,
         "Driver={SQLite3};Database=/x;UID=bob;"},
        // an existing key is replaced, even by an empty value
        {"DSN=Sales;UID=old;PWD=old;", "", "new", true, true, "DSN=Sales;UID=;PWD=new;"},
        // a string that already uses USER ID keeps that spelling
        {"DSN=Sales;User ID=old;", "bob", "pw", true, true, "DSN=Sales;User ID=bob;PASSWORD=pw;"},
        {"DSN=Sales;", "bob", "pw", false, true, "DSN=Sales;UID=bob;"},
        {"DSN=Sales;", "bob", "pw", true, false, "DSN=Sales;PWD=pw;"},
        // inside a closing double quote
        {"Extended Properties=\"DSN=a;\"", "bob", "", false, true,
         "Extended Properties=\"DSN=a;UID=bob;\""},
        // Jet on an .mdb file: database password only, no user
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;", "bob", "pw", true, true,
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Jet OLEDB:Database Password=pw;"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.accdb", "bob", "pw", true, true,
         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/a.accdb;Jet OLEDB:Database "
         "Password=pw;"},
        // ... unless a workgroup file is named
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Jet OLEDB:System "
         "database=/d/s.mdw;",
         "bob", "pw", true, true,
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;Jet OLEDB:System "
         "database=/d/s.mdw;USER ID=bob;PASSWORD=pw;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetConnectionCredentials(c.in, c.user, c.password, c.setPassword, c.setUser),
                  c.out)
            << c.in.toStdString();
}

TEST(ConnectionStrings, PasswordKeySpellingSwapsBothWays)
{
    EXPECT_EQ(SwapPasswordKey("DSN=a;PWD=x;"), "DSN=a;PASSWORD=x;");
    EXPECT_EQ(SwapPasswordKey("DSN=a;Password=x;"), "DSN=a;PWD=x;");
    EXPECT_EQ(SwapPasswordKey("PWD=x;"), "PWD=x;");
    EXPECT_TRUE(DifferBeyondFinalSemicolon("DSN=a;PWD=x;", "DSN=a;PASSWORD=x;"));
    EXPECT_FALSE(DifferBeyondFinalSemicolon("DSN=a;UID=b", "DSN=a;UID=b;"));
}

TEST(ConnectionStrings, DataSourceCandidatesInOrder)
{
    EXPECT_EQ(DataSourceCandidates("Sales"),
              QStringList({"DSN=Sales;", "Extended Properties=\"DSN=Sales;\"",
                           "Provider=MSDASQL.1;Data Source=Sales;"}));
}

TEST(ConnectionStrings, InterBaseUncNameGivesServerAndDrivePath)
{
    const InterBaseLocation unc = InterBaseServerAndPath("\\\\srv\\C\\data\\db.gdb");
    EXPECT_EQ(unc.Server, "srv");
    EXPECT_EQ(unc.Path, "C:\\data\\db.gdb");
    const InterBaseLocation local = InterBaseServerAndPath("/var/db/a.fdb");
    EXPECT_EQ(local.Server, "localhost");
    EXPECT_EQ(local.Path, "/var/db/a.fdb");
}

TEST(ConnectionStrings, DesktopFoldersUseTheOdbcDesktopDrivers)
{
    EXPECT_EQ(DesktopFolderConnectionString("/d", ".dbf", ddUnknown),
              "Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=/d;");
    EXPECT_EQ(DesktopFolderConnectionString("/d", "", ddPDOX),
              "Driver={Microsoft Paradox Driver (*.db )};DriverID=26;DefaultDir=/d;");
    EXPECT_EQ(DesktopFolderConnectionString("/d", ".txt", ddUnknown),
              "Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=/d;"
              "Extensions=asc,csv,tab,txt;");
}

TEST(ConnectionStrings, ProviderText)
{
    EXPECT_EQ(ConnectionProviderText("Provider=MSDASQL.1;Data Source=x;"), "MSDASQL.1");
    EXPECT_EQ(ConnectionProviderText("Driver={PostgreSQL Unicode};Server=h;"),
              "PostgreSQL Unicode");
    EXPECT_EQ(ConnectionProviderText("SQLite3"), "SQLite3");
}

} // namespace
