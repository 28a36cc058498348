/*
 * Connects a report to its database and opens its record set. ConnectADO runs an AdoConnect that
 * turns the name into a connection string or native SQLite/InterBase settings, reuses a listed
 * connection that is still open, tries the string and its variants through Attempts, and falls
 * back to a connection string or login prompt from ConnectionHooks. ConnectInterBase does the same
 * with native settings only. Both record the result in TkzDBInfoList through RecordConnection and
 * write the connection, kind and list index back into the ConnectRequest. OpenReportRecordSet
 * picks the route from the report's data source type, connects, and builds the SqlRecordSet as a
 * table or a text command with its macros and parameters applied.
 */
#include "connect/report_connection.h"

#include "connect/catalog.h"
#include "connect/connection_names.h"
#include "connect/database_path.h"
#include "connect/engine_forms.h"
#include "connect/odbc_access.h"
#include "connect/typed_parameters.h"
#include "data/sql_parser.h"
#include "model/trozedazi.h"

#include <QFileInfo>
#include <algorithm>

using namespace connection_names;

namespace {

// Kinds, extensions, hints and drivers whose failures are mended in the
// connection string rather than by a login.
bool IsDesktopFormat(TDBDrv kind, const QString &name, const QString &hint, const QString &driver)
{
    static const TDBDrv kinds[] = {ddDBASE, ddPDOX,  ddASCII, ddTXT,    ddHTML,
                                   ddLotus, ddExcel, ddCSV,   ddVFoxPro};
    static const QStringList extensions = {".xls", ".xlsx", ".xlsb", ".xlsm",
                                           ".htm", ".html", ".dbc"};
    static const QStringList hints = {".dbf", ".db",  ".txt", ".wk1",
                                      ".wk3", ".wk4", ".wj2", ".wj3"};
    static const TDBDrv driverKinds[] = {ddDBASE, ddPDOX, ddTXT, ddLotus, ddExcel};
    if (std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds))
        return true;
    // The name is judged by its lowercased extension and the hint as given; for example a workbook
    // path ending in ".xlsx", or the hint ".wk1", makes the format a desktop one.
    if (extensions.contains(LowerExtension(name)) || hints.contains(hint))
        return true;
    // Last, the driver name is mapped to a kind, so a string made with the Excel or dBase ODBC
    // driver counts even when the request's kind is unknown.
    const TDBDrv driverKind = DriverKindFromName(driver);
    return std::find(std::begin(driverKinds), std::end(driverKinds), driverKind) !=
           std::end(driverKinds);
}

// PromptForLogin uses this to tell a login failure from a failure of the source itself.
bool MentionsCredentials(const QString &error)
{
    return Has(error, QStringLiteral("user name")) || Has(error, QStringLiteral("password"));
}

std::shared_ptr<SqlConnection> OpenWithQtSql(const QString &connectionString,
                                             const SqlSettings &settings)
{
    // An empty string means the given settings are used as they are; otherwise the settings are
    // rebuilt from the string and the given ones are ignored.
    const SqlSettings used = connectionString.isEmpty()
                                 ? settings
                                 : SettingsFromConnectionString(AsAdoString(connectionString));
    auto connection = std::make_shared<SqlConnection>(used);
    connection->Connect();
    return connection;
}

// The attempts of one connection call: the connection that succeeded and
// the engine's last message.
class Attempts
{
public:
    explicit Attempts(const ConnectionHooks &hooks) : m_hooks(hooks) {}

    // A hook that opens connections replaces the Qt SQL route. Only ConnectError is caught here;
    // other exceptions pass through. A failed try leaves Connection as it was and keeps the
    // message with passwords removed, for the next prompt or for Fail.
    bool Try(const QString &connectionString, const SqlSettings &settings = {})
    {
        try {
            auto connection = m_hooks.OpenConnection
                                  ? m_hooks.OpenConnection(connectionString, settings)
                                  : OpenWithQtSql(connectionString, settings);
            if (IsConnected(connection)) {
                Connection = std::move(connection);
                return true;
            }
            LastError = QStringLiteral("The database did not connect.");
        } catch (const ConnectError &e) {
            LastError = WithoutPasswords(e.message());
        }
        return false;
    }

    // Raises the last recorded message, or a generic one when no try has run or none left a
    // message.
    [[noreturn]] void Fail() const
    {
        throw ConnectError(LastError.isEmpty() ? QStringLiteral("The database did not connect.")
                                               : LastError);
    }

    QString LastError;
    std::shared_ptr<SqlConnection> Connection;

private:
    // Held by reference, so an Attempts must not outlive the hooks it was given.
    const ConnectionHooks &m_hooks;
};

// Shows the login prompt until the native database connects; false when
// the user cancels. Without the prompt the last error is raised.
bool LoginLoop(Attempts &attempts, const ConnectionHooks &hooks, const QString &name,
               SqlSettings &settings)
{
    // The prompt edits the user name and password in settings in place, and each retry passes an
    // empty string so those settings are what is used. Without a prompt hook the loop throws on
    // its first round.
    for (;;) {
        if (!hooks.LoginPrompt)
            attempts.Fail();
        if (!hooks.LoginPrompt(attempts.LastError, name, settings.UserName, settings.Password))
            return false;
        if (attempts.Try(QString(), settings))
            return true;
    }
}

struct EntryValues
{
    QString Name, ConString, UserName, Password, Driver;
    TDBInfoNameType NameType;
    TDBInfoBaseType BaseType;
};

// Records a successful connection: a new entry or the matched one made the
// most recently used. The entry keeps the password for this run only.
int RecordConnection(TkzDBInfoList &list, ConnectRequest &request, int matched, bool userChanged,
                     const EntryValues &v)
{
    // The stored string never carries a password, whether the entry is new or updated.
    const QString conString = WithoutPasswordKeys(v.ConString);
    // With a most recently used list, a changed user on an AskFirst request also gets an entry of
    // its own, so the earlier login stays listed; otherwise a new entry is made only when nothing
    // matched.
    const bool addNew =
        request.MostRecentlyUsed ? matched < 0 || (request.AskFirst && userChanged) : matched < 0;
    int index = matched;
    // A most recently used list keeps its newest entry last, other lists keep it first. For
    // example in a list of three with most recently used order, a match at 0 is moved to index 2
    // and 2 is returned.
    if (addNew && request.MostRecentlyUsed) {
        list.AddItem(v.Name, conString, v.UserName, QString(), v.Driver, v.NameType, v.BaseType);
        index = list.Count() - 1;
    } else if (addNew) {
        list.InsertItem(0, v.Name, conString, v.UserName, QString(), v.Driver, v.NameType,
                        v.BaseType);
        index = 0;
    } else if (request.MostRecentlyUsed) {
        list.MoveItem(matched, list.Count() - 1);
        index = list.Count() - 1;
    }
    TkzDBInfo &entry = list.Items(index);
    // An existing entry takes the new driver, name type, string and user, and loses any saved
    // password; the password of this run goes to TempPassword below.
    if (!addNew) {
        entry.Drv = v.Driver;
        entry.NameType = v.NameType;
        entry.SetConString(conString);
        entry.SetUserID(v.UserName);
        entry.SetPassword(QString());
    }
    entry.TempPassword = v.Password;
    entry.Ref = request.Connection;
    // The kind is worked out from the entry first; only when that stays unknown is the request's
    // kind used.
    if (!IsKnownKind(entry.DBDrv))
        entry.CalcDBDrv();
    if (!IsKnownKind(entry.DBDrv) && IsKnownKind(request.Kind))
        entry.DBDrv = request.Kind;
    request.Kind = entry.DBDrv;
    request.NameType = v.NameType;
    request.ListIndex = index;
    return index;
}

// Reuses a listed connection that is still open.
bool ReuseListed(TkzDBInfoList &list, ConnectRequest &request, int index)
{
    // The entry is moved before it is read, so index follows it to the end of the list.
    if (request.MostRecentlyUsed) {
        list.MoveItem(index, list.Count() - 1);
        index = list.Count() - 1;
    }
    const TkzDBInfo &entry = list.Items(index);
    request.Connection = entry.Ref;
    request.Kind = entry.DBDrv;
    request.NameType = entry.NameType;
    request.UserName = entry.UserID();
    request.ListIndex = index;
    // A caller's own string is kept; only an empty one takes the entry's string. The function
    // always returns true.
    if (request.GivenString.isEmpty())
        request.GivenString = entry.ConString();
    return true;
}

QString EntryPassword(const TkzDBInfo &entry)
{
    // A saved password wins; the one kept for this run is used only when none is saved.
    const QString saved = entry.Password();
    return saved.isEmpty() ? entry.TempPassword : saved;
}

// The ODBC drivers of desktop tables, with the format hint each stands for.
struct DesktopDriver
{
    const char *name;
    const char *hint;
};
// DesktopDriverHint and ChooserDrivers compare these names with driver descriptions, so the text,
// spacing included, is what has to match.
constexpr DesktopDriver DesktopDrivers[] = {
    {"Microsoft dBase Driver (*.dbf)", ".dbf"},
    {"Microsoft Paradox Driver (*.db )", ".db"},
    {"Microsoft Text Driver (*.txt; *.csv)", ".txt"},
};

// ".dbf", ".db" or ".txt" for the driver of that format; empty for others.
QString DesktopDriverHint(const QString &driver)
{
    for (const DesktopDriver &d : DesktopDrivers)
        if (Same(driver, QLatin1String(d.name)))
            return QString::fromLatin1(d.hint);
    return QString();
}

// Where the chooser lists a driver: the installed ODBC drivers come first.
int InstalledDriverIndex(const QString &driver)
{
    // Built from the same list the chooser shows, so the index selects the same row; -1 when the
    // driver is not offered.
    QStringList installed;
    OdbcAccess::Instance().ListODBCDrivers(installed);
    const QStringList offered = ChooserDrivers(installed);
    for (qsizetype i = 0; i < offered.size(); ++i)
        if (Same(offered[i], driver))
            return static_cast<int>(i);
    return -1;
}

// The chooser's entry without its "ODBC:  " or "Jet:   " mark.
QString WithoutChooserPrefix(const QString &entry)
{
    // Both marks are seven characters; "ODBC:  Microsoft Text Driver (*.txt; *.csv)" gives
    // "Microsoft Text Driver (*.txt; *.csv)".
    for (const char *prefix : {"ODBC:  ", "Jet:   "})
        if (entry.startsWith(QLatin1String(prefix)))
            return entry.mid(qsizetype(qstrlen(prefix))).trimmed();
    return entry.trimmed();
}

// The Jet provider that this system's Jet strings name.
const QString JetProviderVersion = QStringLiteral("4.0");

// For example a format "dBase 5.0" and folder "/data" give "Provider=Microsoft.Jet.OLEDB.4.0;dBase
// 5.0;DATABASE=/data;".
QString JetFolderString(const QString &format, const QString &folder)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.") + JetProviderVersion + u';' + format +
           QStringLiteral(";DATABASE=") + folder + u';';
}

// The provider string of an Excel workbook, as Jet (.xls) and ACE write it.
QString ExcelFileString(const QString &file, const QString &extension)
{
    // ".xls" goes to Jet with Excel 8.0; ".xlsm" and ".xlsb" get their ACE formats, and any other
    // extension, such as ".xlsx", gets the Xml one. Every form sets HDR=YES.
    if (extension == QLatin1String(".xls"))
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file +
               QStringLiteral(";Extended Properties=\"Excel 8.0;HDR=YES\";");
    const QString format = extension == QLatin1String(".xlsm") ? QStringLiteral("Excel 12.0 Macro")
                           : extension == QLatin1String(".xlsb") ? QStringLiteral("Excel 12.0")
                                                                 : QStringLiteral("Excel 12.0 Xml");
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + file +
           QStringLiteral(";Extended Properties=\"") + format + QStringLiteral(";HDR=YES\";");
}

// The ADO route of one database name: resolving it, the strings tried in
// their fixed order, the prompts, and the connection list.
class AdoConnect
{
public:
    // Made for one call and run once: it writes the name type, kind, user, password, string,
    // connection and list index straight into the caller's request and edits the list.
    AdoConnect(ConnectRequest &request, TkzDBInfoList &list, const ConnectionHooks &hooks)
        : m_rq(request), m_list(list), m_hooks(hooks), m_attempts(hooks)
    {
    }

    // The order matters: SplitName sets the name and type that ResolveFile refines, LookUp
    // searches with the result, and TakeEntry must run before BuildString because the entry's
    // string is one of BuildString's sources. An open listed connection is reused even when the
    // request does not ask to connect.
    bool Run()
    {
        SplitName();
        ResolveFile();
        LookUp();
        if (m_matched >= 0 && IsConnected(m_list.Items(m_matched).Ref))
            return ReuseListed(m_list, m_rq, m_matched);
        // A connection the caller holds open is kept.
        if (!m_rq.Connect || IsConnected(m_rq.Connection))
            return IsConnected(m_rq.Connection);
        TakeEntry();
        if (!BuildString())
            return false;
        // The data source chooser may have led to another listed entry, which is reused when it is
        // still open.
        if (m_chosenMatch >= 0 && IsConnected(m_list.Items(m_chosenMatch).Ref))
            return ReuseListed(m_list, m_rq, m_chosenMatch);
        PutCredentials();
        // Kept so that Record can tell whether a prompt changed the user.
        const QString firstUser = m_rq.UserName;
        // AskFirst skips the direct tries and goes straight to the prompts.
        const bool connected = !m_rq.AskFirst && FirstTries();
        // The driver manager's word on a missing data source does not tell
        // a user of BDE aliases what to do.
        if (!connected && m_bareAlias && Has(m_attempts.LastError, QStringLiteral("not found")))
            m_attempts.LastError = UnknownAliasMessage(m_name);
        if (!connected && !PromptUntilConnected())
            return false;
        m_rq.Connection = m_attempts.Connection;
        Record(!Same(firstUser, m_rq.UserName));
        return true;
    }

private:
    void SplitName()
    {
        // Comma, tab and ".asc" text all go through the text driver, so they share the ".txt"
        // hint.
        m_hint = m_rq.FormatHint.toLower();
        if (m_hint == QLatin1String(".csv") || m_hint == QLatin1String(".tab") ||
            m_hint == QLatin1String(".asc"))
            m_hint = QStringLiteral(".txt");
        const PrefixedName prefixed = SplitNamePrefix(m_rq.Name.trimmed(), PrefixEngine::ADO);
        // A prefix on the name decides the name type over whatever the request said.
        if (prefixed.NameType != dntUnknown)
            m_rq.NameType = prefixed.NameType;
        m_name = prefixed.Name;
        TakeEngineForm();
        // A name given as a connection string becomes the string to use unless the caller gave
        // one.
        if (m_rq.NameType == dntConString) {
            if (m_rq.GivenString.isEmpty())
                m_rq.GivenString = m_name;
            // The list names such an entry by its string, never with a password.
            m_name = WithoutPasswordKeys(m_name);
        }
    }

    // A PostgreSQL or MySQL URI, a libpq string or a Firebird server name
    // goes on as the connection string that reaches the same database.
    void TakeEngineForm()
    {
        // Runs only when no string was given and the name is still untyped or a connection string.
        if (!m_rq.GivenString.isEmpty() ||
            (m_rq.NameType != dntUnknown && m_rq.NameType != dntConString))
            return;
        const QString converted = ConnectionStringOfEngineForm(m_name);
        if (converted.isEmpty())
            return;
        m_rq.NameType = dntConString;
        m_rq.GivenString = converted;
        m_name = converted;
    }

    void ResolveFile()
    {
        const QString path = LocalPath(m_name);
        // Only an untyped name, or a file name that exists, is examined here.
        if (m_rq.NameType != dntUnknown && !(m_rq.NameType == dntFile && QFileInfo::exists(path)))
            return;
        // A table file of a folder format stands for its folder: "/data/orders.dbf" becomes
        // "/data" of that file's kind.
        if (IsFolderFormatExtension(path)) {
            m_rq.Kind = FileKindFromExtension(path);
            m_name = QFileInfo(path).absolutePath();
            m_rq.NameType = dntFolder;
            return;
        }
        if (!IsKnownKind(m_rq.Kind))
            m_rq.Kind = FileKindFromExtension(path);
        // A name of known kind that does not exist is made absolute, so the list lookup and later
        // messages see the full path.
        if (IsKnownKind(m_rq.Kind) && !QFileInfo::exists(path))
            m_name = QFileInfo(path).absoluteFilePath();
    }

    void LookUp()
    {
        // A list index from the caller is taken as it is, without checking the name against it.
        if (m_rq.ListIndex >= 0 && m_rq.ListIndex < m_list.Count()) {
            m_matched = m_rq.ListIndex;
            return;
        }
        // Searched from the newest end, so the latest matching ADO entry wins; the user name
        // limits the search only when the request has one.
        for (int i = m_list.Count() - 1; i >= 0; --i) {
            const TkzDBInfo &e = m_list.Items(i);
            if (e.BaseType == dbtADO && Same(e.Name, m_name) &&
                DriverMatches(e, m_hint, m_rq.Kind) &&
                (m_rq.UserName.isEmpty() || Same(e.UserID(), m_rq.UserName))) {
                m_matched = i;
                return;
            }
        }
    }

    // A listed entry that is no longer connected gives its string and login.
    void TakeEntry()
    {
        if (m_matched < 0)
            return;
        const TkzDBInfo &e = m_list.Items(m_matched);
        const bool dataSource = OdbcAccess::Instance().IsODBCDataSource(m_name);
        // The entry's string is not reused for Excel drivers, for ODBC data sources, or for an
        // HTML entry whose string no longer names this database; BuildString then builds a fresh
        // one.
        if (!Has(e.Drv, QStringLiteral("excel")) && !dataSource &&
            (e.DBDrv != ddHTML || Has(e.ConString(), m_name))) {
            m_entryString = e.ConString();
            // Lotus strings lose this engine type key before reuse.
            if (Has(m_entryString, QStringLiteral("lotus")))
                m_entryString.remove(QStringLiteral("Jet OLEDB:Engine Type=66;"),
                                     Qt::CaseInsensitive);
        }
        // The entry's type and kind replace the request's, while user and password only fill
        // blanks.
        m_rq.NameType = e.NameType;
        m_rq.Kind = e.DBDrv;
        if (m_rq.UserName.isEmpty())
            m_rq.UserName = e.UserID();
        if (m_rq.Password.isEmpty())
            m_rq.Password = EntryPassword(e);
    }

    // False when the user cancelled the data source chooser.
    bool BuildString()
    {
        const QString path = LocalPath(m_name);
        TDBInfoNameType &type = m_rq.NameType;
        if (!m_rq.GivenString.isEmpty() || type == dntConString) {
            m_string = m_rq.GivenString;
            // A string that points to a data link file is replaced by the string that file holds.
            if (Has(m_string, QStringLiteral("FILE NAME=")))
                m_string = DataLinkString(
                    ConnectionKeyValue(Terminated(m_string), QStringLiteral("FILE NAME=")));
            TakeLoginFromString();
            // A DSN key marks the name as an alias only when nothing had typed it yet.
            if (Has(m_string, QStringLiteral("DSN=")) && type == dntUnknown)
                type = dntAlias;
        } else if (!m_entryString.isEmpty()) {
            m_string = m_entryString;
            m_driver = ConnectionDriverName(m_string);
        } else if (type == dntAlias ||
                   (type == dntUnknown && OdbcAccess::Instance().IsODBCDataSource(m_name))) {
            type = dntAlias;
            m_string = m_name;
            // An alias is tried as given first, then as each of these candidates.
            m_candidates = DataSourceCandidates(m_name);
        } else if (type == dntFolder || (type == dntUnknown && QFileInfo(path).isDir())) {
            type = dntFolder;
            return BuildFolderString();
        } else if (type == dntFile || (type == dntUnknown && QFileInfo(path).isFile())) {
            type = dntFile;
            BuildFileTarget();
        } else {
            type = dntAlias;
            m_string = m_name;
            // A name with no '=', slash, backslash or dot, such as "Sales", counts as a bare
            // alias; "sales.db" does not.
            m_bareAlias = !m_name.contains(u'=') && !m_name.contains(u'/') &&
                          !m_name.contains(u'\\') && !m_name.contains(u'.');
        }
        return true;
    }

    // The string's driver, and an unknown user name or password from it.
    void TakeLoginFromString()
    {
        // The user is read from "USER ID=" before "UID=", the password from "PASSWORD=" before
        // "PWD="; values the request already has are kept.
        m_driver = ConnectionDriverName(m_string);
        if (m_rq.UserName.isEmpty())
            m_rq.UserName = FirstKeyValue(Terminated(m_string), "USER ID=", "UID=");
        if (m_rq.Password.isEmpty())
            m_rq.Password = FirstKeyValue(Terminated(m_string), "PASSWORD=", "PWD=");
    }

    // Folders of desktop tables go through their ODBC driver; a folder whose
    // format no hint decides is left to the user. This system has no Jet
    // formats or XML engine of its own. False when the user cancelled.
    bool BuildFolderString()
    {
        // Format words in the hint are mapped to extensions: "text" to ".txt", anything starting
        // "dbase" to ".dbf", "paradox" to ".db".
        QString hint = m_hint;
        if (hint == QLatin1String("text"))
            hint = QStringLiteral(".txt");
        else if (hint.startsWith(QLatin1String("dbase")))
            hint = QStringLiteral(".dbf");
        else if (hint.startsWith(QLatin1String("paradox")))
            hint = QStringLiteral(".db");
        const TDBDrv kind = m_rq.Kind;
        const bool desktopKind =
            kind == ddDBASE || kind == ddPDOX || kind == ddASCII || kind == ddTXT || kind == ddCSV;
        // A desktop hint or kind is enough to build the string without asking the user.
        if (hint == QLatin1String(".dbf") || hint == QLatin1String(".db") ||
            hint == QLatin1String(".txt") || desktopKind) {
            m_string = DesktopFolderConnectionString(LocalPath(m_name), hint, kind);
            m_driver = ConnectionDriverName(m_string);
            return true;
        }
        // A hint that names a format the chooser offers is preselected there.
        int preselect = -1;
        // Only a non-empty hint is checked; an empty one leaves preselect at -1, so the chooser
        // opens with nothing chosen.
        if (!hint.isEmpty()) {
            if (!LotusWord(hint).isEmpty())
                throw ConnectError(NoEngineMessage(ddLotus, hint));
            if (DesktopDriverHint(hint).isEmpty())
                throw ConnectError(ConnText::FormatNotFound);
            preselect = InstalledDriverIndex(hint);
        }
        return ChooseFolderSource(preselect);
    }

    bool ChooseFolderSource(int preselect)
    {
        if (!m_hooks.DataSourceChooser)
            throw ConnectError(ConnText::FormatNotFound);
        QString entry;
        bool jet = false;
        // A cancel is remembered so that Run, through BuildString, returns false instead of
        // raising an error.
        if (!m_hooks.DataSourceChooser(preselect, entry, jet)) {
            m_cancelled = true;
            return false;
        }
        const QString choice = WithoutChooserPrefix(entry);
        if (choice.isEmpty())
            throw ConnectError(ConnText::FormatNotFound);
        const QString folder = LocalPath(m_name);
        // A Jet choice gives a Jet folder string; a desktop driver gives the folder string of its
        // format and its hint is taken; any other driver C gives "Driver={C};DefaultDir=" and the
        // folder.
        const QString desktopHint = jet ? QString() : DesktopDriverHint(choice);
        if (jet) {
            m_driver = choice;
            m_string = JetFolderString(choice, folder);
        } else if (!desktopHint.isEmpty()) {
            m_hint = desktopHint;
            m_string = DesktopFolderConnectionString(folder, desktopHint, m_rq.Kind);
            m_driver = ConnectionDriverName(m_string);
        } else {
            m_driver = choice;
            m_string = QStringLiteral("Driver={") + choice + QStringLiteral("};DefaultDir=") +
                       folder + u';';
        }
        // When an entry for this name was made with the chosen driver, it becomes the match that
        // Record updates.
        m_chosenMatch = ListedWithDriver();
        if (m_chosenMatch >= 0)
            m_matched = m_chosenMatch;
        return true;
    }

    // The last listed ADO entry of this name made with the chosen driver.
    int ListedWithDriver() const
    {
        for (int i = m_list.Count() - 1; i >= 0; --i) {
            const TkzDBInfo &e = m_list.Items(i);
            if (e.BaseType == dbtADO && Same(e.Name, m_name) && Same(e.Drv, m_driver))
                return i;
        }
        return -1;
    }

    // SQLite and InterBase files open natively, a data link file gives its
    // string; the Windows file formats have no engine here.
    void BuildFileTarget()
    {
        const QString path = LocalPath(m_name);
        // Files are tried as SQLite first, then InterBase or Firebird, a data link, Access and
        // Excel; every other extension ends in a ConnectError.
        if (QFileInfo(path).isFile() && IsSQLiteFile(path)) {
            // An empty file is a new, empty database to SQLite.
            if (QFileInfo(path).size() > 0 && !HasSQLiteHeader(path))
                throw ConnectError(QStringLiteral("The file is not an SQLite database: ") +
                                   QFileInfo(path).absoluteFilePath());
            m_native = true;
            m_settings.Driver = QStringLiteral("QSQLITE");
            m_settings.DatabaseName = QFileInfo(path).absoluteFilePath();
            m_settings.Kind = m_rq.Kind = ddSQLite;
            return;
        }
        const TDBDrv kind = FileKindFromExtension(path);
        if (kind == ddIB || kind == ddFB) {
            m_native = true;
            m_settings.Driver = QStringLiteral("QIBASE");
            m_settings.DatabaseName = QFileInfo(path).absoluteFilePath();
            m_settings.Kind = m_rq.Kind = kind;
            m_driver = QStringLiteral("Interbase");
            return;
        }
        const QString extension = LowerExtension(path);
        if (extension == QLatin1String(".udl")) {
            m_string = DataLinkString(path);
            TakeLoginFromString();
            return;
        }
        if (kind == ddACCESS) {
            // The provider strings of Access files reach the Access ODBC
            // driver that is installed here.
            const bool ace = extension == QLatin1String(".accdb");
            // The Access strings carry no user or password here; PutCredentials adds them when the
            // request has them.
            m_string = (ace ? QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=")
                            : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")) +
                       QFileInfo(path).absoluteFilePath() + u';';
            m_driver = QStringLiteral("Microsoft Access");
            return;
        }
        if (kind == ddExcel) {
            m_string = ExcelFileString(QFileInfo(path).absoluteFilePath(), extension);
            m_driver = QStringLiteral("Excel");
            return;
        }
        if (!LotusWord(extension).isEmpty())
            throw ConnectError(NoEngineMessage(ddLotus, path));
        // Extensions on this list get the "no engine" message, naming the kind when it has a name;
        // others get FormatNotFound with the full path.
        static const QStringList accepted = {".xls",   ".xlsx", ".xlsb", ".xlsm", ".mdb",
                                             ".accdb", ".udl",  ".dbc",  ".sdf",  ".gdb",
                                             ".ib",    ".fdb",  ".htm",  ".html"};
        if (!accepted.contains(extension))
            throw ConnectError(ConnText::FormatNotFound + QStringLiteral("\r\n") +
                               QFileInfo(path).absoluteFilePath());
        const QString format = DriverKindName(kind).isEmpty() ? extension : DriverKindName(kind);
        throw ConnectError(QStringLiteral("No database engine on this system reads the format: ") +
                           format);
    }

    void PutCredentials()
    {
        const QString &user = m_rq.UserName;
        const QString &password = m_rq.Password;
        // Native settings take the credentials directly; only strings need editing.
        if (m_native) {
            m_settings.UserName = user;
            m_settings.Password = password;
            return;
        }
        // The user counts as present when "=user" appears anywhere in the string, ignoring case;
        // the password must appear with its exact case. For a user "sa" and a string holding
        // "UID=sa;", nothing is rewritten.
        const bool userMissing =
            !user.isEmpty() && !m_string.contains(u'=' + user, Qt::CaseInsensitive);
        const bool passwordMissing = !password.isEmpty() && !m_string.contains(u'=' + password);
        if (userMissing || passwordMissing)
            m_string = SetConnectionCredentials(m_string, user, password, true, true);
    }

    QString WithCredentials(const QString &text) const
    {
        return SetConnectionCredentials(text, m_rq.UserName, m_rq.Password, true, true);
    }

    // m_string changes only on success, so Record stores the variant that connected.
    bool TryString(const QString &text)
    {
        if (!m_attempts.Try(text))
            return false;
        m_string = text;
        return true;
    }

    bool TryCurrent()
    {
        return m_native ? m_attempts.Try(QString(), m_settings) : TryString(m_string);
    }

    bool TryCandidates()
    {
        // Each candidate is tried in order with the current user and password set into it.
        for (const QString &candidate : m_candidates)
            if (TryString(WithCredentials(candidate)))
                return true;
        return false;
    }

    // The string as given, then the data source candidates or the other
    // spelling of the password key.
    bool FirstTries()
    {
        // Native settings get one try. An alias with candidates goes through them; any other
        // string is tried once more with the other password key, and again with the key swapped
        // back, unless swapping changed nothing but a final semicolon.
        if (TryCurrent())
            return true;
        if (m_native)
            return false;
        if (!m_candidates.isEmpty())
            return TryCandidates();
        const QString tried = m_string;
        const QString swapped = SwapPasswordKey(WithCredentials(tried));
        if (!DifferBeyondFinalSemicolon(swapped, tried))
            return false;
        return TryString(swapped) || TryString(SwapPasswordKey(swapped));
    }

    bool PromptUntilConnected()
    {
        for (;;) {
            // Each round picks its prompt again: desktop formats get the connection string editor,
            // others the login prompt. A cancel is checked before success so either prompt can end
            // the loop.
            const bool connected = !m_native && IsDesktopFormat(m_rq.Kind, m_name, m_hint, m_driver)
                                       ? PromptForString()
                                       : PromptForLogin();
            if (m_cancelled)
                return false;
            if (connected)
                return true;
        }
    }

    bool PromptForString()
    {
        // Without the hook, the last error is raised.
        if (!m_hooks.ConnectionStringPrompt)
            m_attempts.Fail();
        // The prompt never shows the password; one that the edit leaves out
        // stays in the string.
        const QString password = FirstKeyValue(Terminated(m_string), "PASSWORD=", "PWD=");
        QString edited = WithoutPasswordKeys(m_string);
        if (!m_hooks.ConnectionStringPrompt(m_attempts.LastError, edited)) {
            m_cancelled = true;
            return false;
        }
        if (!password.isEmpty() && WithoutPasswordKeys(edited) == edited)
            edited = SetConnectionCredentials(edited, QString(), password, true, false);
        m_string = edited;
        return TryString(m_string);
    }

    bool PromptForLogin()
    {
        if (!m_hooks.LoginPrompt)
            m_attempts.Fail();
        // The prompt writes the new user name and password into the request.
        if (!m_hooks.LoginPrompt(m_attempts.LastError, m_name, m_rq.UserName, m_rq.Password)) {
            m_cancelled = true;
            return false;
        }
        if (m_native) {
            m_settings.UserName = m_rq.UserName;
            m_settings.Password = m_rq.Password;
            return TryCurrent();
        }
        m_string = WithCredentials(m_string);
        if (TryString(m_string))
            return true;
        // Candidates are tried only when the last error mentions neither a user name nor a
        // password.
        if (!m_candidates.isEmpty() && !MentionsCredentials(m_attempts.LastError))
            return TryCandidates();
        // One last try with the other password key, skipped when swapping changed nothing but a
        // final semicolon.
        const QString swapped = SwapPasswordKey(m_string);
        return DifferBeyondFinalSemicolon(swapped, m_string) && TryString(swapped);
    }

    void Record(bool userChanged)
    {
        // A string that connected with a DSN key is listed as an alias, whatever type it started
        // as.
        if (!m_native) {
            if (m_driver.isEmpty())
                m_driver = ConnectionDriverName(m_string);
            if (Has(m_string, QStringLiteral("DSN=")))
                m_rq.NameType = dntAlias;
        }
        // Native connections keep no string in the list.
        const QString conString = m_native ? QString() : m_string;
        RecordConnection(
            m_list, m_rq, m_matched, userChanged,
            {m_name, conString, m_rq.UserName, m_rq.Password, m_driver, m_rq.NameType, dbtADO});
        // The caller gets back the exact string that connected.
        if (!m_native)
            m_rq.GivenString = m_string;
    }

    ConnectRequest &m_rq;
    TkzDBInfoList &m_list;
    const ConnectionHooks &m_hooks;
    Attempts m_attempts;
    QString m_name;
    QString m_hint;
    QString m_string;
    QString m_entryString;
    QString m_driver;
    QStringList m_candidates;
    // True for SQLite and InterBase files, which connect with m_settings instead of m_string.
    bool m_native = false;
    SqlSettings m_settings;
    // The list entry that Record updates; -1 makes it add a new one.
    int m_matched = -1;
    // The entry found again after the data source chooser.
    int m_chosenMatch = -1;
    bool m_cancelled = false;
    // A plain word that is no data source: a BDE alias elsewhere.
    bool m_bareAlias = false;
};

} // namespace

bool ConnectADO(ConnectRequest &request, TkzDBInfoList &list, const ConnectionHooks &hooks)
{
    return AdoConnect(request, list, hooks).Run();
}

bool ConnectInterBase(ConnectRequest &request, TkzDBInfoList &list, const ConnectionHooks &hooks)
{
    // The name type comes from a prefix, else a path to an existing file is typed as a file;
    // otherwise the request's type stands.
    const PrefixedName prefixed = SplitNamePrefix(request.Name.trimmed(), PrefixEngine::InterBase);
    const QString &name = prefixed.Name;
    const QString path = LocalPath(name);
    if (prefixed.NameType != dntUnknown)
        request.NameType = prefixed.NameType;
    else if (QFileInfo(path).isFile())
        request.NameType = dntFile;
    int matched = -1;
    if (request.ListIndex >= 0 && request.ListIndex < list.Count()) {
        matched = request.ListIndex;
    } else {
        for (int i = list.Count() - 1; i >= 0 && matched < 0; --i) {
            const TkzDBInfo &e = list.Items(i);
            // Unlike the ADO lookup, an InterBase entry must also match the name type.
            if (e.BaseType == dbtIB && e.NameType == request.NameType && Same(e.Name, name) &&
                (request.UserName.isEmpty() || Same(e.UserID(), request.UserName)))
                matched = i;
        }
    }
    if (matched >= 0 && IsConnected(list.Items(matched).Ref))
        return ReuseListed(list, request, matched);
    if (!request.Connect || IsConnected(request.Connection))
        return IsConnected(request.Connection);
    // A listed entry that is not open fills in the missing user name and password.
    if (matched >= 0) {
        const TkzDBInfo &e = list.Items(matched);
        if (request.UserName.isEmpty())
            request.UserName = e.UserID();
        if (request.Password.isEmpty())
            request.Password = EntryPassword(e);
    }
    SqlSettings settings;
    settings.Driver = QStringLiteral("QIBASE");
    settings.DatabaseName = path;
    settings.Kind = InterBaseKind(name);
    settings.UserName = request.UserName;
    settings.Password = request.Password;
    Attempts attempts(hooks);
    // AskFirst goes straight to the login prompt; LoginLoop throws when there is no prompt hook.
    const bool connected = !request.AskFirst && attempts.Try(QString(), settings);
    if (!connected && !LoginLoop(attempts, hooks, name, settings))
        return false;
    // Compared before the request takes the prompted user, since that overwrite would hide the
    // change.
    const bool userChanged = !Same(settings.UserName, request.UserName);
    request.UserName = settings.UserName;
    request.Password = settings.Password;
    request.Connection = attempts.Connection;
    const int index = RecordConnection(list, request, matched, userChanged,
                                       {name, QString(), request.UserName, request.Password,
                                        QStringLiteral("Interbase"), request.NameType, dbtIB});
    // The driver and kind are set again after recording, so the entry's kind follows the name
    // rather than RecordConnection's choice.
    TkzDBInfo &entry = list.Items(index);
    entry.Drv = QStringLiteral("Interbase");
    entry.DBDrv = request.Kind = InterBaseKind(name);
    return true;
}

bool BDEAvailable()
{
    // With no BDE, every BDE report goes through the ADO route.
    return false;
}

QStringList ChooserDrivers(const QStringList &installedDrivers)
{
    // Installed drivers come first in the driver manager's order, then the desktop drivers that
    // are not installed; InstalledDriverIndex relies on this order.
    QStringList drivers = installedDrivers;
    for (const DesktopDriver &d : DesktopDrivers) {
        const QString name = QString::fromLatin1(d.name);
        // Nothing here reads Paradox tables: offering its driver would only fail.
        if (name.contains(QLatin1String("Paradox")))
            continue;
        if (!installedDrivers.contains(name, Qt::CaseInsensitive))
            drivers << name;
    }
    return drivers;
}

namespace {

// Jet, ACE and the desktop drivers take no comments in a statement.
bool KeepsNoComments(const ConnectRequest &request)
{
    static const TDBDrv kinds[] = {ddDBASE, ddPDOX, ddTXT, ddHTML, ddACCESS, ddLotus, ddExcel};
    // Checks the given string for Jet and ACE providers, and the kind for the other formats.
    return Has(request.GivenString, QStringLiteral(".jet.")) ||
           Has(request.GivenString, QStringLiteral(".ace.")) ||
           std::find(std::begin(kinds), std::end(kinds), request.Kind) != std::end(kinds);
}

// A table named as a file of the database folder goes by its bare name when
// the catalog does not know the file name.
QString TableCommand(const QString &dsName, const QString &dbName, SqlConnection &connection)
{
    const QString table = dsName.trimmed();
    const qsizetype dot = table.lastIndexOf(u'.');
    // A name without a dot, or with only a leading dot, is used as it is.
    if (dot < 1)
        return table;
    const QString folder = LocalPath(SplitNamePrefix(dbName.trimmed(), PrefixEngine::ADO).Name);
    // For example "orders.dbf" with a folder "/data" that holds that file, and a catalog that does
    // not know "orders.dbf", gives "orders".
    if (!QFileInfo(folder).isDir() || !QFileInfo::exists(folder + u'/' + LocalPath(table)) ||
        TableExists(connection, table))
        return table;
    return table.left(dot);
}

// Oracle, DBISAM and Absolute Database have engines of their own only on
// Windows; here such a report reaches its data only through an ODBC driver
// that the user names.
void RequireEngineOfType(TKZDataSourceType type, const QString &dbName)
{
    const char *engine = type == dstOracle             ? "Oracle"
                         : type == dstDBISAM           ? "DBISAM"
                         : type == dstAbsoluteDatabase ? "Absolute Database"
                                                       : nullptr;
    if (!engine)
        return;
    const PrefixedName name = SplitNamePrefix(dbName.trimmed(), PrefixEngine::ADO);
    // A connection string, a name with '=', or a known data source name counts as going through
    // ODBC; anything else throws.
    const bool throughOdbc = name.NameType == dntConString || name.Name.contains(u'=') ||
                             OdbcAccess::Instance().IsODBCDataSource(name.Name);
    if (!throughOdbc)
        throw ConnectError(EngineMissingMessage(QString::fromLatin1(engine)));
}

} // namespace

bool OpenReportRecordSet(TROZedazi &report, ConnectionHooks &hooks, TkzDBInfoList &list)
{
    TKZDataSourceType type = report.DataSourceType();
    if (type == dstBDE && !BDEAvailable())
        type = dstADO;
    // The error message is the hook's language text when it gives one, else the built-in text,
    // with the name put in for "%s".
    if (report.DBName().trimmed().isEmpty()) {
        QString text = hooks.LanguageText ? hooks.LanguageText(155) : QString();
        if (text.isEmpty())
            text = QStringLiteral("Invalid database name: %s");
        throw ConnectError(QString(text).replace(QLatin1String("%s"), report.DBName()));
    }
    RequireEngineOfType(type, report.DBName());
    // A select statement is run as written; anything else is a table name, whose extension becomes
    // the format hint.
    const bool sql = IsSelectStatement(report.DSName());
    ConnectRequest request;
    request.Name =
        ResolveDatabaseName(report.DBName(), report.TemplateFileName,
                            type == dstInterbase ? PrefixEngine::InterBase : PrefixEngine::ADO);
    request.UserName = report.DBUserName();
    request.Password = report.DBPassword();
    if (!sql)
        request.FormatHint = LowerExtension(report.DSName().trimmed());
    const bool connected = type == dstInterbase ? ConnectInterBase(request, list, hooks)
                                                : ConnectADO(request, list, hooks);
    // A cancelled prompt or a failed connection returns false without error, and the report's
    // dataset is left as it was.
    if (!connected || !IsConnected(request.Connection))
        return false;
    report.RecordCount.SettleOrZero();
    // The old dataset is dropped only once the connection is open.
    report.Dataset.reset();
    const RecordSetEngine engine =
        type == dstInterbase ? RecordSetEngine::InterBase : RecordSetEngine::ADO;
    auto set = std::make_shared<SqlRecordSet>(request.Connection, engine);
    // ADO tables are opened as table commands; an InterBase table becomes "select * from" the
    // table.
    if (!sql && type != dstInterbase) {
        set->SetCommandType(CommandType::Table);
        set->SetSQL(TableCommand(report.DSName(), request.Name, *request.Connection));
    } else {
        QString text = sql ? report.DSName() : QStringLiteral("select * from ") + report.DSName();
        // Comments are stripped only on the ADO route, and only when the text has a block comment.
        if (type == dstADO && KeepsNoComments(request) && text.contains(QLatin1String("/*")))
            text = StripComments(text, request.Kind);
        text = ExpandQueryMacros(text, hooks.Arguments, hooks.Query);
        set->SetCommandType(CommandType::Text);
        set->SetSQL(text);
        // A false result here leaves the report without a dataset, since it was reset above.
        if (!ApplyQueryParameters(*set, report.Parameters(), hooks.Arguments, hooks.Query,
                                  hooks.ParamDialogCaption))
            return false;
        CheckParameterValues(*set);
    }
    report.Dataset = std::move(set);
    return true;
}
