// The order in which a database name is tried, the prompts shown on the
// way, and the connection list that remembers what succeeded. A fake engine
// stands in for the servers: it records every attempt and opens only what a
// case allows.
#include "connect/odbc_access.h"
#include "connect/report_connection.h"
#include "model/trozedazi.h"
#include "support/sql_fixture.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print a QString as quoted text in failure output. It sits in the global namespace,
// where QString is, so gtest's lookup finds it.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct Login
{
    QString user, password;
};

// Records every attempt in tried and succeeds only for an attempt listed in accepted; otherwise it
// throws ConnectError with failure.
class FakeEngine
{
public:
    // Attempts are connection strings, or "native user/password".
    QStringList tried;
    QStringList accepted;
    // A failure holding %1 gets the attempt filled in, as an engine echoing the string it could
    // not open would; the password tests rely on that.
    QString failure = QStringLiteral("engine: no such database");
    // An empty SQLite file stands for whatever the engine opened.
    QString openedFile;

    // An empty connection string stands for a native route. It is recorded with user and password,
    // such as "native SYSDBA/masterkey", so tests can tell the two routes apart.
    std::shared_ptr<SqlConnection> Open(const QString &conString, const SqlSettings &settings)
    {
        const QString attempt = conString.isEmpty()
                                    ? "native " + settings.UserName + "/" + settings.Password
                                    : conString;
        tried << attempt;
        if (!accepted.contains(attempt))
            throw ConnectError(failure.contains("%1") ? failure.arg(attempt) : failure);
        // Whatever string was accepted, the result is a real QSQLITE connection on openedFile that
        // keeps the requested Kind, so the code under test gets a live connection.
        SqlSettings opened;
        opened.Driver = "QSQLITE";
        opened.DatabaseName = openedFile;
        opened.Kind = settings.Kind;
        auto connection = std::make_shared<SqlConnection>(opened);
        connection->Connect();
        return connection;
    }
};

// Prompts that answer from a script and cancel when it runs out, recording
// what they were shown.
class ScriptedPrompts
{
public:
    // Answers for the login prompt, used in order.
    std::vector<Login> logins;
    // Answers for the connection-string prompt, used in order.
    QStringList edits;
    // Each prompt as shown, in the form "login: error | database | user" or "string: error |
    // connection string".
    QStringList asked;

    // Replaces both prompt hooks. The lambdas capture this, so the object must outlive any use of
    // those hooks.
    void Install(ConnectionHooks &hooks)
    {
        hooks.LoginPrompt = [this](const QString &error, const QString &dbName, QString &user,
                                   QString &password) {
            // The user recorded is the one the prompt was given, before the scripted answer
            // replaces it.
            asked << "login: " + error + " | " + dbName + " | " + user;
            // Returning false is the prompt's cancel, given once the script is used up.
            if (m_login >= logins.size())
                return false;
            user = logins[m_login].user;
            password = logins[m_login].password;
            ++m_login;
            return true;
        };
        hooks.ConnectionStringPrompt = [this](const QString &error, QString &conString) {
            asked << "string: " + error + " | " + conString;
            if (m_edit >= edits.size())
                return false;
            conString = edits[m_edit++];
            return true;
        };
    }

private:
    // Separate positions, so login answers and string answers are used up independently.
    size_t m_login = 0;
    qsizetype m_edit = 0;
};

class Connecting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        engine.openedFile = dir.filePath("opened.sqlite");
        // Opening for writing creates the empty file that the fake engine's connections open.
        QFile(engine.openedFile).open(QIODevice::WriteOnly);
        // Cases copy this into their own ConnectionHooks, so each case's prompts start unset.
        hooks.OpenConnection = [this](const QString &conString, const SqlSettings &settings) {
            return engine.Open(conString, settings);
        };
    }

    // A file that the native SQLite route claims by its extension.
    QString SQLiteFile()
    {
        const QString file = dir.filePath("orders.sqlite");
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    }

    QTemporaryDir dir;
    FakeEngine engine;
    ConnectionHooks hooks;
    // Shared by the fixture's tests that do not make a list per case.
    TkzDBInfoList list;
};

// Every field of every entry that could hold a password.
// What one connection attempt came to: connected, or the message it raised.
struct Outcome
{
    bool connected = false;
    QString thrown;
};

// Only ConnectError is caught, so any other exception still fails the test; a thrown attempt
// leaves connected false.
Outcome Attempt(const std::function<bool()> &connect)
{
    Outcome outcome;
    try {
        outcome.connected = connect();
    } catch (const ConnectError &e) {
        outcome.thrown = e.message();
    }
    return outcome;
}

// Name, connection string, user, password and driver of every entry in one string, so one
// contains() check covers the whole list.
QString ListedTexts(const TkzDBInfoList &list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i) {
        const TkzDBInfo &e = list.Items(i);
        texts << e.Name << e.ConString() << e.UserID() << e.Password() << e.Drv;
    }
    return texts.join(u'|');
}

// Each case sets what the engine accepts and how the prompts answer. It then checks the exact
// sequence of attempts and prompts, the outcome and the listed entry.
TEST_F(Connecting, AdoNamesAreTriedInTheirFixedOrder)
{
    const QString pgWrong = "Driver={PostgreSQL Unicode};Server=h;UID=u;PWD=wrong";
    const QString pgName = "Driver={PostgreSQL Unicode};Server=h;UID=u;";
    const QString textDriver = "Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=/data;";
    const QString oledb = "Provider=PostgreSQL OLE DB Provider;Data Source=h;";
    // The three forms a data source name is tried in after the first bare form "Sales;USER
    // ID=u;PASSWORD=p;", as the expected attempt lists show.
    const QStringList salesCandidates = {
        "DSN=Sales;UID=u;PWD=p;", "Extended Properties=\"DSN=Sales;UID=u;PWD=p;\"",
        "Provider=MSDASQL.1;Data Source=Sales;USER ID=u;PASSWORD=p;"};
    struct Case
    {
        const char *what;
        // dbName is prefixed <CONSTR>, <DSN> or <FOLDER>, or is a bare path. A bare .dbf path is
        // tried as the dBase driver with DriverID=277 on its folder. A folder with hint ".csv" is
        // tried as the text driver with Extensions=asc,csv,tab,txt.
        QString dbName, user, password, hint;
        // With %1 the raised message echoes the attempt, and the expected message shows the
        // password masked as "***".
        QString failure;
        QStringList accepted;
        // false leaves the prompt hooks unset, which makes the headless run.
        bool prompts;
        std::vector<Login> logins;
        QStringList edits;
        // Every attempt in order. A PWD= string is tried as given, then with PASSWORD=, then with
        // PWD= again. An error that mentions the password makes a new login swap the key rather
        // than run the candidates again.
        QStringList tried;
        // The oledb case's first login shows an empty user, since none was requested; each later
        // one shows the user of the answer before.
        QStringList asked;
        // A cancelled prompt ends with false and nothing thrown, as the cases with prompts and no
        // success expect.
        bool connected;
        QString thrown = {}; // headless failures raise the engine's last message
        // The listed string keeps no password: the PostgreSQL entry ends after "UID=u;".
        QString listedString = {};
    } cases[] = {
        {"a wrong PWD= is retried as PASSWORD= and back",
         "<CONSTR>" + pgWrong,
         "",
         "",
         "",
         "engine: no such database",
         {},
         false,
         {},
         {},
         {pgWrong, pgName + "PASSWORD=wrong;", pgName + "PWD=wrong;"},
         {},
         false,
         "engine: no such database"},
        {"the other key spelling connects",
         "<CONSTR>" + pgWrong,
         "",
         "",
         "",
         "engine: no such database",
         {pgName + "PASSWORD=wrong;"},
         false,
         {},
         {},
         {pgWrong, pgName + "PASSWORD=wrong;"},
         {},
         true,
         "",
         pgName},
        {"the login prompt follows the retries with the last error",
         "<CONSTR>" + pgWrong,
         "",
         "",
         "",
         "engine: no such database",
         {pgName + "PWD=right;"},
         true,
         {{"u", "right"}},
         {},
         {pgWrong, pgName + "PASSWORD=wrong;", pgName + "PWD=wrong;", pgName + "PWD=right;"},
         {"login: engine: no such database | " + pgName + " | u"},
         true,
         "",
         pgName},
        {"a data source name tries its candidates in order",
         "<DSN>Sales",
         "u",
         "p",
         "",
         "engine: no such database",
         {salesCandidates[2]},
         false,
         {},
         {},
         QStringList{"Sales;USER ID=u;PASSWORD=p;"} + salesCandidates,
         {},
         true,
         "",
         "Provider=MSDASQL.1;Data Source=Sales;USER ID=u;"},
        {"headless, the last candidate's error is raised",
         "<DSN>Sales",
         "u",
         "p",
         "",
         "engine: cannot open %1",
         {},
         false,
         {},
         {},
         QStringList{"Sales;USER ID=u;PASSWORD=p;"} + salesCandidates,
         {},
         false,
         "engine: cannot open Provider=MSDASQL.1;Data Source=Sales;USER ID=u;PASSWORD=***;"},
        {"after a login the candidates are tried again with it",
         "<DSN>Sales",
         "u",
         "p",
         "",
         "engine: no such database",
         {"DSN=Sales;UID=v;PWD=q;"},
         true,
         {{"v", "q"}},
         {},
         QStringList{"Sales;USER ID=u;PASSWORD=p;"} + salesCandidates +
             QStringList{"Sales;USER ID=v;PASSWORD=q;", "DSN=Sales;UID=v;PWD=q;"},
         {"login: engine: no such database | Sales | u"},
         true,
         "",
         "DSN=Sales;UID=v;"},
        {"an error about the password swaps the key instead of the candidates",
         "<DSN>Sales",
         "u",
         "p",
         "",
         "engine: wrong password",
         {},
         true,
         {{"v", "q"}},
         {},
         QStringList{"Sales;USER ID=u;PASSWORD=p;"} + salesCandidates +
             QStringList{"Sales;USER ID=v;PASSWORD=q;", "Sales;USER ID=v;PWD=q;"},
         {"login: engine: wrong password | Sales | u", "login: engine: wrong password | Sales | v"},
         false},
        {"every login is retried until the user cancels",
         "<CONSTR>" + oledb,
         "",
         "",
         "",
         "engine: no such database",
         {},
         true,
         {{"a", "1"}, {"b", "2"}},
         {},
         {oledb, oledb + "USER ID=a;PASSWORD=1;", oledb + "USER ID=a;PWD=1;",
          oledb + "USER ID=b;PASSWORD=2;", oledb + "USER ID=b;PWD=2;"},
         {"login: engine: no such database | " + oledb + " | ",
          "login: engine: no such database | " + oledb + " | a",
          "login: engine: no such database | " + oledb + " | b"},
         false},
        {"a desktop driver asks for a corrected connection string",
         "<CONSTR>" + textDriver,
         "",
         "",
         "",
         "engine: no such database",
         {"Driver=SQLite3;Database=/x.sqlite;"},
         true,
         {},
         {"Driver=SQLite3;Database=/y.sqlite;", "Driver=SQLite3;Database=/x.sqlite;"},
         {textDriver, "Driver=SQLite3;Database=/y.sqlite;", "Driver=SQLite3;Database=/x.sqlite;"},
         {"string: engine: no such database | " + textDriver,
          "string: engine: no such database | Driver=SQLite3;Database=/y.sqlite;"},
         true,
         "",
         "Driver=SQLite3;Database=/x.sqlite;"},
        {"a desktop driver without the prompt raises the error",
         "<CONSTR>" + textDriver,
         "",
         "",
         "",
         "engine: no such database",
         {},
         false,
         {},
         {},
         {textDriver},
         {},
         false,
         "engine: no such database"},
        {"a dBase file is reached through its folder",
         "/data/orders.dbf",
         "",
         "",
         "",
         "engine: no such database",
         {},
         false,
         {},
         {},
         {"Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=/data;"},
         {},
         false,
         "engine: no such database"},
        {"a folder with a text hint gets the text driver",
         "<FOLDER>/data",
         "",
         "",
         ".csv",
         "engine: no such database",
         {},
         true,
         {},
         {},
         {"Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=/data;"
          "Extensions=asc,csv,tab,txt;"},
         {"string: engine: no such database | Driver={Microsoft Text Driver (*.txt; *.csv)};"
          "DefaultDir=/data;Extensions=asc,csv,tab,txt;"},
         false},
    };
    // Everything the engine and the prompts hold is reset per case, so expected lists start at the
    // case's first attempt.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.tried.clear();
        engine.failure = c.failure;
        engine.accepted = c.accepted;
        TkzDBInfoList caseList;
        ScriptedPrompts prompts;
        prompts.logins = c.logins;
        prompts.edits = c.edits;
        ConnectionHooks caseHooks;
        caseHooks.OpenConnection = hooks.OpenConnection;
        if (c.prompts)
            prompts.Install(caseHooks);
        ConnectRequest request;
        request.Name = c.dbName;
        request.UserName = c.user;
        request.Password = c.password;
        request.FormatHint = c.hint;
        const Outcome got = Attempt([&] { return ConnectADO(request, caseList, caseHooks); });
        EXPECT_EQ(engine.tried, c.tried);
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(got.connected, c.connected);
        EXPECT_EQ(got.thrown, c.thrown);
        ASSERT_EQ(caseList.Count(), c.connected ? 1 : 0);
        if (c.connected) {
            // The listed string is the accepted one without its password key:
            // DSN=Sales;UID=v;PWD=q; is listed as DSN=Sales;UID=v;.
            EXPECT_EQ(caseList.Items(0).ConString(), c.listedString);
            EXPECT_EQ(caseList.Items(0).BaseType, dbtADO);
            EXPECT_TRUE(caseList.Items(0).Ref && caseList.Items(0).Ref->Connected());
            // The listed entry's Ref is the very connection handed back in request.Connection.
            EXPECT_EQ(caseList.Items(0).Ref, request.Connection);
            EXPECT_TRUE(caseList.Items(0).Password().isEmpty())
                << "the list keeps a password for this run only";
        }
    }
}

// Every case starts with the requested SYSDBA/bad as a native attempt, and each scripted login is
// one more native attempt until SYSDBA/masterkey is accepted. A run without answers either throws
// (headless) or returns false (cancelled).
TEST_F(Connecting, NativeFilesLoginUntilConnectedOrCancelled)
{
    const QString sqlite = SQLiteFile();
    struct Case
    {
        const char *what;
        QString dbName;
        bool interBase;
        bool prompts;
        std::vector<Login> logins;
        QStringList tried;
        // Number of login prompts shown; the connecting InterBase case needs two answers, so it
        // shows two prompts.
        int asked;
        bool connected;
        bool thrown;
    } cases[] = {
        {"InterBase, headless",
         "<FILE>/db/x.fdb",
         true,
         false,
         {},
         {"native SYSDBA/bad"},
         0,
         false,
         true},
        {"InterBase, a login that connects",
         "/db/x.fdb",
         true,
         true,
         {{"joe", "no"}, {"SYSDBA", "masterkey"}},
         {"native SYSDBA/bad", "native joe/no", "native SYSDBA/masterkey"},
         2,
         true,
         false},
        {"InterBase, cancelled",
         "/db/x.gdb",
         true,
         true,
         {},
         {"native SYSDBA/bad"},
         1,
         false,
         false},
        {"an SQLite file through ADO",
         sqlite,
         false,
         true,
         {{"SYSDBA", "masterkey"}},
         {"native SYSDBA/bad", "native SYSDBA/masterkey"},
         1,
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.tried.clear();
        // Only this login opens, so the first attempt, with "bad", always fails.
        engine.accepted = {"native SYSDBA/masterkey"};
        TkzDBInfoList caseList;
        ScriptedPrompts prompts;
        prompts.logins = c.logins;
        ConnectionHooks caseHooks;
        caseHooks.OpenConnection = hooks.OpenConnection;
        if (c.prompts)
            prompts.Install(caseHooks);
        ConnectRequest request;
        request.Name = c.dbName;
        request.UserName = "SYSDBA";
        request.Password = "bad";
        const Outcome got = Attempt([&] {
            return c.interBase ? ConnectInterBase(request, caseList, caseHooks)
                               : ConnectADO(request, caseList, caseHooks);
        });
        EXPECT_EQ(engine.tried, c.tried);
        EXPECT_EQ(prompts.asked.size(), c.asked);
        EXPECT_EQ(got.connected, c.connected);
        EXPECT_EQ(!got.thrown.isEmpty(), c.thrown);
        ASSERT_EQ(caseList.Count(), c.connected ? 1 : 0);
        if (!c.connected)
            continue;
        const TkzDBInfo &entry = caseList.Items(0);
        EXPECT_EQ(entry.BaseType, c.interBase ? dbtIB : dbtADO);
        // The kind comes from the extension: .fdb gives ddFB and the .sqlite file gives ddSQLite.
        EXPECT_EQ(entry.DBDrv, c.interBase ? ddFB : ddSQLite);
        if (!c.interBase) {
            EXPECT_EQ(entry.NameType, dntFile);
        }
        EXPECT_EQ(entry.UserID(), "SYSDBA");
        // The login that worked is kept as UserID and as the run-only TempPassword, while Password
        // stays empty.
        EXPECT_EQ(entry.TempPassword, "masterkey");
        EXPECT_TRUE(entry.Password().isEmpty());
        if (c.interBase) {
            EXPECT_EQ(entry.Drv, "Interbase");
        }
    }
}

// The chooser's answer: cancelled when Entry is empty.
struct Choice
{
    QString entry;
    // Set together with the "Jet:" entry texts in the cases.
    bool jet = false;
};

// A chooser that answers from a script and cancels when it runs out,
// noting each preselected index in Asked.
ConnectionHooks::DataSourceChooserHook ScriptedChooser(std::vector<Choice> choices,
                                                       QStringList &asked)
{
    // The position sits in a shared_ptr, so every copy of the returned function moves through one
    // script. asked is captured by reference and must outlive the hook.
    auto next = std::make_shared<size_t>(0);
    return [choices, next, &asked](int preselect, QString &entry, bool &jet) {
        asked << QStringLiteral("chooser: %1").arg(preselect);
        // An empty entry counts as a cancel, so a default Choice scripts one.
        if (*next >= choices.size() || choices[*next].entry.isEmpty())
            return false;
        entry = choices[*next].entry;
        jet = choices[*next].jet;
        ++*next;
        return true;
    };
}

// A folder whose format cannot be told is left to the data source chooser hook. The cases check
// when it is asked, which entry it preselects, and the connection string each answer builds.
TEST_F(Connecting, AFolderOfNoKnownFormatLeavesTheDataSourceToTheUser)
{
    const QString folder = dir.filePath("tables");
    QDir().mkpath(folder);
    const QString dBase = "Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=/data;";
    const QString textDriver = "Microsoft Text Driver (*.txt; *.csv)";
    QStringList installed;
    OdbcAccess::Instance().ListODBCDrivers(installed);
    // We read text folders ourselves, so the chooser offers the text driver
    // whether or not unixODBC has one.
    const QString textPreselect = QString::number(ChooserDrivers(installed).indexOf(textDriver));
    // A -1 here would mean the chooser does not offer the text driver at all.
    ASSERT_NE(textPreselect, "-1");
    struct Case
    {
        const char *what;
        // A hint naming no format fails with "Format not found" before the chooser. One naming the
        // text driver, matched without case, preselects it.
        QString dbName, hint;
        bool withChooser;
        // The chooser's one answer; a default Choice cancels.
        Choice choice;
        QStringList accepted;
        // Installs the prompts with no edits, so a corrected-string prompt is shown and at once
        // cancelled.
        bool stringPrompt;
        QStringList tried;
        // "chooser: -1" is a call with no preselection; only the text hint gives textPreselect.
        QStringList asked;
        bool connected;
        // Headless, an undecided folder raises the same error as a hint naming no format.
        QString thrown = {};
        // The entry's Drv is the chosen name without its "ODBC:" or "Jet:" label. A Jet choice
        // builds the Jet provider string with the format and DATABASE= set to the folder; any
        // other ODBC driver just gets DefaultDir.
        QString listedDriver = {};
    } cases[] = {
        {"headless, an undecided folder fails",
         folder,
         "",
         false,
         {},
         {},
         false,
         {},
         {},
         false,
         "ConErr-00001: Format not found."},
        {"a hint that names no format fails before the chooser",
         "<FOLDER>/data",
         ".xyz",
         true,
         {"ODBC:  SQLite3"},
         {},
         false,
         {},
         {},
         false,
         "ConErr-00001: Format not found."},
        {"cancelling the chooser opens nothing and raises nothing",
         folder,
         "",
         true,
         {},
         {},
         false,
         {},
         {"chooser: -1"},
         false},
        {"the dBase driver gets its id",
         "<FOLDER>/data",
         "",
         true,
         {"ODBC:  Microsoft dBase Driver (*.dbf)"},
         {dBase},
         false,
         {dBase},
         {"chooser: -1"},
         true,
         "",
         "Microsoft dBase Driver (*.dbf)"},
        {"a hint naming the text driver preselects it, which reads every text extension",
         "<FOLDER>/data",
         textDriver.toLower(),
         true,
         {"ODBC:  " + textDriver},
         {"Driver={" + textDriver + "};DefaultDir=/data;Extensions=asc,csv,tab,txt;"},
         false,
         {"Driver={" + textDriver + "};DefaultDir=/data;Extensions=asc,csv,tab,txt;"},
         {"chooser: " + textPreselect},
         true,
         "",
         textDriver},
        {"any other driver is pointed at the folder",
         "<FOLDER>/data",
         "",
         true,
         {"ODBC:  SQLite3"},
         {"Driver={SQLite3};DefaultDir=/data;"},
         false,
         {"Driver={SQLite3};DefaultDir=/data;"},
         {"chooser: -1"},
         true,
         "",
         "SQLite3"},
        {"a Jet format gets the Jet provider",
         "<FOLDER>/data",
         "",
         true,
         {"Jet:   dBase IV", true},
         {"Provider=Microsoft.Jet.OLEDB.4.0;dBase IV;DATABASE=/data;"},
         false,
         {"Provider=Microsoft.Jet.OLEDB.4.0;dBase IV;DATABASE=/data;"},
         {"chooser: -1"},
         true,
         "",
         "dBase IV"},
        {"a chosen desktop driver that fails asks for a corrected string",
         "<FOLDER>/data",
         "",
         true,
         {"ODBC:  Microsoft dBase Driver (*.dbf)"},
         {},
         true,
         {dBase},
         {"chooser: -1", "string: engine: no such database | " + dBase},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.tried.clear();
        engine.accepted = c.accepted;
        TkzDBInfoList caseList;
        ScriptedPrompts prompts;
        ConnectionHooks caseHooks;
        caseHooks.OpenConnection = hooks.OpenConnection;
        if (c.stringPrompt)
            prompts.Install(caseHooks);
        if (c.withChooser)
            caseHooks.DataSourceChooser = ScriptedChooser({c.choice}, prompts.asked);
        ConnectRequest request;
        request.Name = c.dbName;
        request.FormatHint = c.hint;
        const Outcome got = Attempt([&] { return ConnectADO(request, caseList, caseHooks); });
        EXPECT_EQ(engine.tried, c.tried);
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(got.connected, c.connected);
        EXPECT_EQ(got.thrown, c.thrown);
        ASSERT_EQ(caseList.Count(), c.connected ? 1 : 0);
        if (c.connected) {
            EXPECT_EQ(caseList.Items(0).Drv, c.listedDriver);
            EXPECT_EQ(caseList.Items(0).Ref, request.Connection);
        }
    }

    // A report on such a folder stops quietly when the chooser is cancelled.
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    report.SetDBName(folder);
    report.SetDSName("orders");
    QStringList asked;
    // This changes the fixture's own hooks, after the cases, which copied only OpenConnection.
    hooks.DataSourceChooser = ScriptedChooser({}, asked);
    // The cancelled chooser makes OpenReportRecordSet return false without throwing, and no
    // dataset is created.
    EXPECT_FALSE(OpenReportRecordSet(report, hooks, list));
    EXPECT_EQ(asked, QStringList{"chooser: -1"});
    EXPECT_FALSE(report.Dataset);
}

// Two reports in a row connect to the same name; the counts show when the second reuses the
// first's entry and connection.
TEST_F(Connecting, AChosenDataSourceIsReusedWhileItsConnectionLives)
{
    const QString folder = dir.filePath("tables");
    QDir().mkpath(folder);
    engine.accepted = {"Driver={SQLite3};DefaultDir=" + folder + ";",
                       "Provider=Microsoft.Jet.OLEDB.4.0;dBase IV;DATABASE=/data;",
                       "Provider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=/data;"};
    struct Case
    {
        const char *what;
        QString dbName;
        std::vector<Choice> choices;
        // asked counts chooser calls and tried counts engine attempts. A folder path found in the
        // list skips the chooser the second time. A <FOLDER> name asks again and reuses the entry
        // only when the same format is chosen.
        qsizetype asked, tried;
        int listed;
    } cases[] = {
        {"an existing folder is found in the list before the chooser",
         folder,
         {{"ODBC:  SQLite3"}},
         1,
         1,
         1},
        {"the same choice again takes the listed connection",
         "<FOLDER>/data",
         {{"Jet:   dBase IV", true}, {"Jet:   dBase IV", true}},
         2,
         1,
         1},
        {"another choice connects anew",
         "<FOLDER>/data",
         {{"Jet:   dBase IV", true}, {"Jet:   Text", true}},
         2,
         2,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.tried.clear();
        TkzDBInfoList caseList;
        QStringList asked;
        ConnectionHooks caseHooks;
        caseHooks.OpenConnection = hooks.OpenConnection;
        caseHooks.DataSourceChooser = ScriptedChooser(c.choices, asked);
        std::shared_ptr<SqlConnection> first;
        for (int report = 0; report < 2; ++report) {
            ConnectRequest request;
            request.Name = c.dbName;
            ASSERT_TRUE(ConnectADO(request, caseList, caseHooks));
            if (report == 0)
                first = request.Connection;
            else
                EXPECT_EQ(request.Connection == first, c.tried == 1);
        }
        EXPECT_EQ(asked.size(), c.asked);
        EXPECT_EQ(engine.tried.size(), c.tried);
        EXPECT_EQ(caseList.Count(), c.listed);
    }
}

// A second connect to a listed database reuses the live connection. After ReleaseConnections, a
// connect with no prompts must reopen from the list with the password kept for the run.
TEST_F(Connecting, ListedConnectionsAreReusedAndReopenedWithTheRunPassword)
{
    struct Case
    {
        const char *what;
        QString dbName;
        bool interBase;
        QString accepted;
        QStringList triedAgain; // after the live connections were released
    } cases[] = {
        {"an SQLite file", SQLiteFile(), false, "native u/pw", {"native u/pw"}},
        {"an InterBase file", "/db/x.fdb", true, "native u/pw", {"native u/pw"}},
        {"a data source name",
         "<DSN>Sales",
         false,
         "DSN=Sales;UID=u;PWD=pw;",
         // the listed string, without its password, gets the run's one back
         {"DSN=Sales;UID=u;PWD=pw;"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.tried.clear();
        engine.accepted = {c.accepted};
        TkzDBInfoList caseList;
        ScriptedPrompts prompts;
        prompts.logins = {{"u", "pw"}};
        ConnectionHooks caseHooks;
        caseHooks.OpenConnection = hooks.OpenConnection;
        prompts.Install(caseHooks);
        auto connect = [&](const ConnectionHooks &with) {
            ConnectRequest request;
            request.Name = c.dbName;
            request.UserName = "u";
            return c.interBase ? ConnectInterBase(request, caseList, with)
                               : ConnectADO(request, caseList, with);
        };
        ASSERT_TRUE(connect(caseHooks));
        // Counted so the later checks look only at attempts after the first connect.
        const int firstTries = static_cast<int>(engine.tried.size());
        // a second report on the same database needs no attempt and no login
        ASSERT_TRUE(connect(caseHooks));
        EXPECT_EQ(engine.tried.size(), firstTries);
        // The one login came from the first connect, whose request had no password.
        EXPECT_EQ(prompts.asked.size(), 1);
        // The entries stay, so the next connect finds its entry but must open it again.
        caseList.ReleaseConnections();
        ConnectionHooks headless;
        headless.OpenConnection = hooks.OpenConnection;
        ASSERT_TRUE(connect(headless));
        // One attempt carrying pw is enough, although the listed string holds no password.
        EXPECT_EQ(engine.tried.mid(firstTries), c.triedAgain);
        EXPECT_EQ(caseList.Count(), 1);
    }
}

// With AskFirst, the login prompt comes before any attempt and is shown with an empty error and
// the requested user. A different user gets an entry of its own.
TEST_F(Connecting, AskingFirstPromptsBeforeAnyAttemptAndListsAChangedUserApart)
{
    struct Case
    {
        QString dbName;
        bool interBase;
    } cases[] = {{"/db/x.fdb", true}, {SQLiteFile(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dbName.toStdString());
        engine.tried.clear();
        engine.accepted = {"native SYSDBA/masterkey", "native joe/pw2"};
        TkzDBInfoList caseList;
        auto connect = [&](const ConnectionHooks &with, bool askFirst) {
            ConnectRequest request;
            request.Name = c.dbName;
            request.UserName = "SYSDBA";
            request.Password = askFirst ? QString() : QStringLiteral("masterkey");
            request.AskFirst = askFirst;
            return c.interBase ? ConnectInterBase(request, caseList, with)
                               : ConnectADO(request, caseList, with);
        };
        ASSERT_TRUE(connect(hooks, false));
        caseList.ReleaseConnections();
        ScriptedPrompts prompts;
        prompts.logins = {{"joe", "pw2"}};
        ConnectionHooks caseHooks;
        caseHooks.OpenConnection = hooks.OpenConnection;
        prompts.Install(caseHooks);
        ASSERT_TRUE(connect(caseHooks, true));
        // The only attempts are the first connect's and the prompted login; no attempt is made
        // with the empty password.
        EXPECT_EQ(engine.tried, QStringList({"native SYSDBA/masterkey", "native joe/pw2"}));
        EXPECT_EQ(prompts.asked, QStringList{"login:  | " + c.dbName + " | SYSDBA"});
        ASSERT_EQ(caseList.Count(), 2);
        EXPECT_EQ(caseList.Items(0).UserID(), "SYSDBA");
        EXPECT_EQ(caseList.Items(1).UserID(), "joe");
    }
}

// A .udl path, bare or as File Name= in a string, gives the connection string held in the file.
TEST_F(Connecting, DataLinkFilesGiveTheirConnectionString)
{
    const QString held = "Provider=P;User ID=ann;Password=pw;Data Source=h";
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    const QString lines =
        "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + held + "\r\n";
    // Written as UTF-16LE with a byte order mark; the plain copy holds the same lines as UTF-8
    // without one.
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray utf16 = toUtf16(lines);
    const QString windowsMade = write("windows.udl", utf16);
    const QString plain = write("plain.udl", lines.toUtf8());
    // Its only content sits under a section other than [oledb], and the file counts as holding no
    // connection string.
    const QString empty = write("empty.udl", "[other]\nProvider=P;\n");
    struct Case
    {
        QString dbName;
        QString thrown;
    } cases[] = {
        {windowsMade, ""},
        {plain, ""},
        {"<CONSTR>File Name=" + windowsMade + ";", ""},
        {empty, "The data link file holds no connection string: " + empty},
        {"<CONSTR>File Name=" + dir.filePath("missing.udl") + ";",
         "The data link file cannot be read: " + dir.filePath("missing.udl")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dbName.toStdString());
        engine.tried.clear();
        engine.accepted = {held};
        TkzDBInfoList caseList;
        ConnectRequest request;
        request.Name = c.dbName;
        const Outcome got = Attempt([&] { return ConnectADO(request, caseList, hooks); });
        EXPECT_EQ(got.thrown, c.thrown);
        if (!c.thrown.isEmpty())
            continue;
        EXPECT_TRUE(got.connected);
        EXPECT_EQ(engine.tried, QStringList{held});
        ASSERT_EQ(caseList.Count(), 1);
        // Password=pw leaves the listed string and is kept as TempPassword, while User ID stays
        // and gives UserID.
        EXPECT_EQ(caseList.Items(0).ConString(), "Provider=P;User ID=ann;Data Source=h");
        EXPECT_EQ(caseList.Items(0).UserID(), "ann");
        EXPECT_EQ(caseList.Items(0).TempPassword, "pw");
    }
}

// The command sent for a report depends on the route. Comments are stripped for a Jet string under
// ADO or BDE and for a .dbf path, and kept under ODBC and for PostgreSQL. A file name found in a
// folder becomes its table name.
TEST_F(Connecting, StatementsAndTableNamesSuitTheEngine)
{
    const QString folder = dir.filePath("tables");
    QDir().mkpath(folder);
    QFile(folder + "/orders.csv").open(QIODevice::WriteOnly);
    const QString jet = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.mdb;";
    const QString pg = "Provider=PostgreSQL OLE DB Provider;Data Source=h;";
    engine.accepted = {
        jet, pg, "Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=" + folder + ";",
        "Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=" + folder +
            ";Extensions=asc,csv,tab,txt;"};
    const QString commented = "select a /* note */ from t";
    // Cutting the comment keeps the spaces on both sides, hence two spaces.
    const QString stripped = "select a  from t";
    struct Case
    {
        TKZDataSourceType type;
        QString dbName, dsName, command;
    } cases[] = {
        {dstADO, "<CONSTR>" + jet, commented, stripped},
        {dstBDE, "<CONSTR>" + jet, commented, stripped},
        {dstODBC, "<CONSTR>" + jet, commented, commented},
        {dstADO, "<CONSTR>" + pg, commented, commented},
        {dstADO, folder + "/x.dbf", commented, stripped},
        // the catalog knows no "orders.csv", the folder has the file
        {dstADO, folder, "orders.csv", "orders"},
        {dstADO, "<FOLDER>" + folder, "orders.csv", "orders"},
        {dstADO, folder, "missing.csv", "missing.csv"},
    };
    for (const Case &c : cases) {
        TROZedazi report;
        report.SetDataSourceType(c.type);
        report.SetDBName(c.dbName);
        report.SetDSName(c.dsName);
        ASSERT_TRUE(OpenReportRecordSet(report, hooks, list)) << c.dbName.toStdString();
        EXPECT_EQ(report.Dataset->SQL(), c.command) << c.dbName.toStdString() << " " << c.type;
    }
}

TEST_F(Connecting, SuccessfulConnectionsAreListedByRecency)
{
    engine.accepted = {"DSN=A;", "DSN=B;", "DSN=C;"};
    auto connect = [&](const QString &name, bool mostRecentlyUsed) {
        ConnectRequest request;
        request.Name = "<CONSTR>DSN=" + name + ";";
        request.MostRecentlyUsed = mostRecentlyUsed;
        EXPECT_TRUE(ConnectADO(request, list, hooks));
        return request.ListIndex;
    };
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list.Items(i).Name;
        return out.join(u',');
    };
    connect("A", true);
    connect("B", true);
    EXPECT_EQ(names(), "DSN=A;,DSN=B;");
    list.ReleaseConnections();
    // A reopened entry moves to the end, and ListIndex returns its new place: 1 in B,A.
    EXPECT_EQ(connect("A", true), 1);
    EXPECT_EQ(names(), "DSN=B;,DSN=A;") << "a reopened entry becomes the most recent";
    EXPECT_EQ(connect("C", false), 0);
    EXPECT_EQ(names(), "DSN=C;,DSN=B;,DSN=A;") << "without recency a new entry goes first";
    // The live C is in use again and goes from first to last, index 2.
    EXPECT_EQ(connect("C", true), 2);
    EXPECT_EQ(names(), "DSN=B;,DSN=A;,DSN=C;") << "a live entry in use moves to the end";
}

// The password must appear in no raised message, prompt text, log line or listed string. Cases
// cover connection strings, a desktop driver with a prompt, a data source name and real routes.
TEST_F(Connecting, NoPasswordReachesAMessageAPromptOrTheList)
{
    const QString secret = "s3cret!";
    QStringList logged;
    // qInstallMessageHandler takes a plain function, so the captureless lambda reaches the local
    // list through this static pointer.
    static QStringList *sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { *sink << text; });
    // Engines echo the string they could not open; one real route does too.
    engine.failure = "engine: cannot open %1";
    ScriptedPrompts prompts;
    prompts.logins = {{"u", secret}};
    prompts.edits = {"Driver={Microsoft Text Driver (*.txt; *.csv)};PWD=" + secret + ";"};
    QStringList errors;
    struct Case
    {
        QString dbName;
        // fake=false leaves OpenConnection unset, so the real opening code runs and its messages
        // are checked too.
        bool fake, prompts;
    } cases[] = {
        {"<CONSTR>Provider=P;Data Source=h;Password=" + secret + ";", true, false},
        {"<CONSTR>Driver={Microsoft Text Driver (*.txt; *.csv)};PWD=" + secret + ";", true, true},
        {"<DSN>Sales", true, true},
        {"<CONSTR>Server=h;User ID=u;Password=" + secret + ";", false, false},
        {"<CONSTR>DSN=NoSuchSource;UID=u;PWD=" + secret + ";", false, false},
    };
    for (const Case &c : cases) {
        ConnectionHooks caseHooks;
        if (c.fake)
            caseHooks.OpenConnection = hooks.OpenConnection;
        if (c.prompts)
            prompts.Install(caseHooks);
        ConnectRequest request;
        request.Name = c.dbName;
        request.UserName = "u";
        // The password comes through the request only when the name does not carry it already.
        request.Password = c.dbName.contains(secret) ? QString() : secret;
        try {
            ConnectADO(request, list, caseHooks);
        } catch (const ConnectError &e) {
            errors << e.message();
        }
    }
    // a success keeps the password out of the list's strings
    engine.accepted = {"DSN=Sales;UID=u;PWD=" + secret + ";"};
    ConnectRequest request;
    request.Name = "<CONSTR>DSN=Sales;UID=u;PWD=" + secret + ";";
    ASSERT_TRUE(ConnectADO(request, list, hooks));
    // The previous handler is restored before the asserts, since a failing ASSERT returns early
    // and would leave the capture installed.
    qInstallMessageHandler(previous);
    // Exactly three cases raise ConnectError, so their messages are among those checked.
    ASSERT_EQ(errors.size(), 3);
    ASSERT_FALSE(prompts.asked.isEmpty());
    for (const QString &text : errors + prompts.asked + logged)
        EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    EXPECT_FALSE(ListedTexts(list).contains(secret)) << ListedTexts(list).toStdString();
    // The password survives only as the last entry's TempPassword.
    EXPECT_EQ(list.Items(list.Count() - 1).TempPassword, secret);
}

// Two reports run against a real SQLite file with no fake engine. A connection string with a
// missing driver is mended through the string prompt, and a BDE report on the file opens through
// ADO.
TEST_F(Connecting, ReportsOpenThroughTheConnectionStringPromptOnARealEngine)
{
    const QString file = BuildSQLiteDatabase(QStringLiteral(TEST_DATA_DIR "/db/sales.sql"),
                                             dir.filePath(QStringLiteral("sales.sqlite")));
    // Cleared, so the real opening code runs.
    hooks.OpenConnection = nullptr;
    ScriptedPrompts prompts;
    prompts.edits = {"Driver=SQLite3;Database=" + file + ";"};
    prompts.Install(hooks);
    struct Case
    {
        TKZDataSourceType type;
        QString dbName;
        int asked;
    } cases[] = {
        // no such driver here: the prompt mends the string
        {dstADO, "<CONSTR>Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=" + dir.path(),
         1},
        // without a BDE a BDE report goes through ADO
        {dstBDE, file, 1},
    };
    for (const Case &c : cases) {
        TROZedazi report;
        report.SetDataSourceType(c.type);
        report.SetDBName(c.dbName);
        report.SetDSName("select count(*) as n from customers");
        ASSERT_TRUE(OpenReportRecordSet(report, hooks, list)) << c.dbName.toStdString();
        EXPECT_EQ(report.Dataset->Engine(), RecordSetEngine::ADO);
        report.Dataset->Open();
        EXPECT_EQ(report.Dataset->FieldByName("n").AsString(), "3");
        // Still 1 in the second case: the BDE report on the file connects without a prompt.
        EXPECT_EQ(prompts.asked.size(), c.asked);
    }
    // The first entry keeps the string given at the prompt.
    EXPECT_EQ(list.Items(0).ConString(), "Driver=SQLite3;Database=" + file + ";");
    EXPECT_EQ(list.Items(1).BaseType, dbtADO);
}

// The entries of a list by name, oldest first.
QString Names(const TkzDBInfoList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.Items(i).Name;
    return out.join(u',');
}

// The cap is set before adding, so it applies while the list fills.
TkzDBInfoList ListOf(const QStringList &names, int maxCount = 40)
{
    TkzDBInfoList list;
    list.SetMaxCount(maxCount);
    for (const QString &name : names)
        list.AddItem(name);
    return list;
}

// Out-of-range indexes are clamped for Insert (99 to the end, -3 to the front) and for the second
// index of Move and Swap (99 to the last). A negative first index, a negative target or equal
// indexes leave the list as it was.
TEST(ConnectionListOperations, InsertMoveAndSwapKeepEveryEntry)
{
    enum class Op
    {
        Insert,
        Move,
        Swap
    };
    struct Case
    {
        Op op;
        int index1, index2;
        QString expected;
    } cases[] = {
        {Op::Insert, 0, 0, "x,a,b,c,d"},  {Op::Insert, 2, 0, "a,b,x,c,d"},
        {Op::Insert, 4, 0, "a,b,c,d,x"},  {Op::Insert, 99, 0, "a,b,c,d,x"},
        {Op::Insert, -3, 0, "x,a,b,c,d"}, {Op::Move, 0, 3, "b,c,d,a"},
        {Op::Move, 3, 0, "d,a,b,c"},      {Op::Move, 1, 2, "a,c,b,d"},
        {Op::Move, 0, 99, "b,c,d,a"},     {Op::Move, 2, 2, "a,b,c,d"},
        {Op::Move, -5, 2, "a,b,c,d"},     {Op::Move, 1, -1, "a,b,c,d"},
        {Op::Swap, 0, 3, "d,b,c,a"},      {Op::Swap, 3, 1, "a,d,c,b"},
        {Op::Swap, 0, 99, "d,b,c,a"},     {Op::Swap, 1, 1, "a,b,c,d"},
        {Op::Swap, -1, 2, "a,b,c,d"},
    };
    for (const Case &c : cases) {
        TkzDBInfoList list = ListOf({"a", "b", "c", "d"});
        SqlSettings unopened;
        unopened.Driver = "QSQLITE";
        auto live = std::make_shared<SqlConnection>(unopened);
        // Only entry a holds a connection, not opened, so the check below can follow it through
        // each operation.
        list.Items(0).Ref = live;
        switch (c.op) {
        case Op::Insert:
            list.InsertItem(c.index1, "x");
            break;
        case Op::Move:
            list.MoveItem(c.index1, c.index2);
            break;
        case Op::Swap:
            list.SwapItems(c.index1, c.index2);
            break;
        }
        const std::string trace = std::to_string(static_cast<int>(c.op)) + ":" +
                                  std::to_string(c.index1) + "," + std::to_string(c.index2);
        EXPECT_EQ(Names(list), c.expected) << trace;
        const int moved = static_cast<int>(Names(list).split(u',').indexOf("a"));
        EXPECT_EQ(list.Items(moved).Ref, live) << trace << ": the live connection moves along";
    }
}

TEST(ConnectionListOperations, AFullListMakesRoomByDroppingTheOldest)
{
    TkzDBInfoList list = ListOf({"a", "b", "c", "d"}, 4);
    list.InsertItem(2, "x");
    // The insert takes index 2 among the four, then the oldest goes: a,b,x,c,d becomes b,x,c,d.
    EXPECT_EQ(Names(list), "b,x,c,d");
    list.AddItem("y");
    EXPECT_EQ(Names(list), "x,c,d,y");
    list.MoveItem(0, 3);
    EXPECT_EQ(Names(list), "c,d,y,x") << "moving through a full list loses nothing";
    list.SetItemIndex(10);
    // An out-of-range item index clamps to the last entry or to -1.
    EXPECT_EQ(list.ItemIndex(), 3);
    list.SetItemIndex(-5);
    EXPECT_EQ(list.ItemIndex(), -1);
}

// An entry equal to a listed one replaces it at the end. Name and driver are compared without case
// or surrounding spaces, and string, user, password and engine exactly. Any other difference,
// including the case of the string, adds a second entry.
TEST(ConnectionListOperations, AnIdenticalEntryIsReplacedAtTheEnd)
{
    struct Case
    {
        const char *what;
        QString name, conString, user, password, drv;
        TDBInfoBaseType base;
        QString expected;
    } cases[] = {
        {"identical", "db", "DSN=db;", "u", "p", "SQLite3", dbtADO, "x,db"},
        {"name and driver without case", " DB ", "DSN=db;", "u", "p", "sqlite3", dbtADO, "x,DB"},
        {"another user", "db", "DSN=db;", "v", "p", "SQLite3", dbtADO, "db,x,db"},
        {"another password", "db", "DSN=db;", "u", "q", "SQLite3", dbtADO, "db,x,db"},
        {"a string in other case", "db", "dsn=db;", "u", "p", "SQLite3", dbtADO, "db,x,db"},
        {"another engine", "db", "DSN=db;", "u", "p", "SQLite3", dbtIB, "db,x,db"},
    };
    for (const Case &c : cases) {
        TkzDBInfoList list;
        list.AddItem("db", "DSN=db;", "u", "p", "SQLite3", dntAlias, dbtADO);
        list.AddItem("x");
        list.AddItem(c.name, c.conString, c.user, c.password, c.drv, dntAlias, c.base);
        EXPECT_EQ(Names(list), c.expected) << c.what;
    }
}

// SetConString takes user and password from the string and replaces earlier values. Quotes are
// removed, and a missing key gives an empty value.
TEST(ConnectionListEntry, ConnectionStringGivesTheUserAndPassword)
{
    struct Case
    {
        QString conString, user, password;
    } cases[] = {
        {"Provider=P;User ID=ann;Password=pw1;", "ann", "pw1"},
        {"DSN=s;UID='bob';PWD=\"x y\";", "bob", "x y"},
        {"DSN=s;UID=\"carl\";", "carl", ""},
        {"DSN=s;", "", ""},
    };
    for (const Case &c : cases) {
        TkzDBInfo entry;
        entry.SetUserID("old");
        entry.SetPassword("old");
        entry.SetConString(c.conString);
        EXPECT_EQ(entry.UserID(), c.user) << c.conString.toStdString();
        EXPECT_EQ(entry.Password(), c.password) << c.conString.toStdString();
    }
}

// For ADO entries, setting a login value writes it into the string. An existing key is replaced, a
// DSN string gains UID= and a provider gains PASSWORD=. A Jet string gets its database password
// key and takes no user. An empty string stays empty, and BDE and InterBase strings are left
// alone.
TEST(ConnectionListEntry, AdoEntriesPutTheirLoginIntoTheString)
{
    const QString jet = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a.mdb;";
    struct Case
    {
        TDBInfoBaseType base;
        QString conString;
        bool user; // else the password
        QString value, expected;
    } cases[] = {
        {dbtADO, "DSN=s;", true, "u", "DSN=s;UID=u;"},
        {dbtADO, "DSN=s;UID=old;PWD=p;", true, "u", "DSN=s;UID=u;PWD=p;"},
        {dbtADO, "Provider=P;Data Source=h;", false, "p", "Provider=P;Data Source=h;PASSWORD=p;"},
        {dbtADO, jet, false, "p", jet + "Jet OLEDB:Database Password=p;"},
        {dbtADO, jet, true, "u", jet},
        {dbtADO, "", true, "u", ""},
        {dbtBDE, "DSN=s;", true, "u", "DSN=s;"},
        {dbtIB, "DSN=s;", false, "p", "DSN=s;"},
    };
    for (const Case &c : cases) {
        TkzDBInfo entry;
        entry.SetConString(c.conString);
        entry.BaseType = c.base;
        if (c.user)
            entry.SetUserID(c.value);
        else
            entry.SetPassword(c.value);
        EXPECT_EQ(entry.ConString(), c.expected) << c.conString.toStdString();
        EXPECT_EQ(c.user ? entry.UserID() : entry.Password(), c.value);
    }
    TkzDBInfo entry;
    // Non-ASCII characters and a ';', which separates keys in a connection string, must read back
    // unchanged.
    const QString unusual = QString::fromUtf8("p\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E;x");
    entry.SetPassword(unusual);
    EXPECT_EQ(entry.Password(), unusual);
}

// DBDrv is preset to ddORA, so the BDE alias, which keeps it, shows that case is left alone. The
// others take the kind from the file extension without case, even after a server prefix, or from
// the connection string. An unknown extension gives ddNoMatter.
TEST(ConnectionListEntry, KindFollowsEngineNameAndString)
{
    struct Case
    {
        TDBInfoBaseType base;
        TDBInfoNameType nameType;
        QString name, conString;
        TDBDrv expected;
    } cases[] = {
        {dbtIB, dntFile, "/db/x.fdb", "", ddFB},
        {dbtIB, dntFile, "/db/X.GDB", "", ddIB},
        {dbtIB, dntUnknown, "srv:/db/x.FDB", "", ddFB},
        {dbtADO, dntConString, "p", "Provider=PostgreSQL OLE DB Provider;Data Source=h;", ddPGSQL},
        {dbtADO, dntConString, "d", "Driver={Microsoft Excel Driver (*.xls)};DBQ=/a.xls;", ddExcel},
        {dbtADO, dntFile, "C:\\data\\a.mdb", "", ddACCESS},
        {dbtADO, dntFile, "/data/a.xyz", "", ddNoMatter},
        {dbtADO, dntFolder, "/data", "Driver={Microsoft dBase Driver (*.dbf)};", ddDBASE},
        {dbtBDE, dntAlias, "DBDEMOS", "", ddORA},
    };
    for (const Case &c : cases) {
        TkzDBInfo entry;
        entry.DBDrv = ddORA;
        entry.Name = c.name;
        entry.SetConString(c.conString);
        entry.NameType = c.nameType;
        entry.BaseType = c.base;
        entry.CalcDBDrv();
        EXPECT_EQ(entry.DBDrv, c.expected) << c.name.toStdString();
    }
}

// A hint matches the driver name as a whole word, so ".xls" misses "(*.xlsx)". A requested kind
// equal to the entry's matches despite the hint ".orders", and an empty hint falls back on the
// entry's own string. The SQLite file with no driver matches an empty hint but not ".txt".
TEST(ConnectionListEntry, DriverMatchesTheRequestedFormat)
{
    struct Case
    {
        QString drv;
        TDBDrv entryKind;
        TDBInfoNameType nameType;
        QString conString, hint;
        TDBDrv requested;
        bool matches;
    } cases[] = {
        {"Microsoft dBase Driver (*.dbf)", ddDBASE, dntFolder, "", ".dbf", ddUnknown, true},
        {"Microsoft Paradox Driver (*.db )", ddPDOX, dntFolder, "", "paradox 5.x", ddUnknown, true},
        {"Microsoft Text Driver (*.txt; *.csv)", ddTXT, dntFolder, "", "text", ddUnknown, true},
        {"Microsoft Excel Driver (*.xls)", ddExcel, dntFile, "", ".dbf", ddUnknown, false},
        // ".xls" is no whole word of "(*.xlsx)"
        {"Microsoft Excel Driver (*.xlsx)", ddExcel, dntFile, "", ".xls", ddUnknown, false},
        {"Lotus 1-2-3 WK4", ddLotus, dntFolder, "", ".wk4", ddUnknown, true},
        {"Lotus 1-2-3 WK4", ddLotus, dntFolder, "", ".wk1", ddUnknown, false},
        {"PostgreSQL Unicode", ddPGSQL, dntConString, "", ".orders", ddPGSQL, true},
        {"", ddSQLite, dntFile, "", "", ddUnknown, true},
        {"", ddSQLite, dntFile, "", ".txt", ddUnknown, false},
        // without a hint, the entry's own string decides
        {"PostgreSQL Unicode", ddPGSQL, dntConString, "Driver={PostgreSQL Unicode};", "", ddUnknown,
         true},
        {"SQL Server", ddMSSQL, dntConString, "Driver={Oracle in OraClient};", "", ddUnknown,
         false},
    };
    for (const Case &c : cases) {
        TkzDBInfo entry;
        entry.Name = "/no/such/database";
        entry.Drv = c.drv;
        entry.DBDrv = c.entryKind;
        entry.NameType = c.nameType;
        entry.SetConString(c.conString);
        entry.BaseType = dbtADO;
        EXPECT_EQ(DriverMatches(entry, c.hint, c.requested), c.matches)
            << c.drv.toStdString() << " / " << c.hint.toStdString();
    }
}

// The installed drivers keep their order, and the dBase and text drivers are appended unless
// already there, compared without case. Only the full name counts, so a shorter similar name adds
// both.
TEST(DataSourceChooser, AddsTheFolderDriversOnceAfterTheInstalledOnes)
{
    const QString dbase = "Microsoft dBase Driver (*.dbf)";
    const QString text = "Microsoft Text Driver (*.txt; *.csv)";
    struct Case
    {
        const char *Name;
        QStringList Installed;
        QStringList Offered;
    };
    const Case cases[] = {
        {"none installed", {}, {dbase, text}},
        {"others installed",
         {"SQLite3", "PostgreSQL Unicode"},
         {"SQLite3", "PostgreSQL Unicode", dbase, text}},
        {"text installed keeps its place", {text, "SQLite3"}, {text, "SQLite3", dbase}},
        {"names differ in case only",
         {"MICROSOFT DBASE DRIVER (*.DBF)", "microsoft text driver (*.txt; *.csv)"},
         {"MICROSOFT DBASE DRIVER (*.DBF)", "microsoft text driver (*.txt; *.csv)"}},
        {"a similar name is another driver",
         {"Microsoft Text Driver"},
         {"Microsoft Text Driver", dbase, text}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ChooserDrivers(c.Installed), c.Offered);
    }
}

} // namespace
