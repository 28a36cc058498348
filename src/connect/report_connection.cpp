#include "connect/report_connection.h"

#include "data/sql_parser.h"
#include "model/trozedazi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Resolved
{
    QString Name;
    QString ConString; // empty for a native connection
    SqlSettings Settings;
    TDBInfoNameType NameType = dntUnknown;
    TDBDrv Kind = ddUnknown;
};

SqlSettings SQLiteSettings(const QString &file)
{
    SqlSettings s;
    s.Driver = QStringLiteral("QSQLITE");
    s.DatabaseName = file;
    s.Kind = ddSQLite;
    return s;
}

// What an ADO name resolves to on this system.
Resolved ResolveAdoName(const QString &dbName, const QString &userName, const QString &password)
{
    const PrefixedName prefixed = SplitNamePrefix(dbName.trimmed(), PrefixEngine::ADO);
    Resolved r;
    r.Name = prefixed.Name;
    r.NameType = prefixed.NameType;
    QString file = r.Name;
    file.replace(u'\\', u'/');
    if (r.NameType == dntConString) {
        r.ConString = r.Name;
    } else if ((r.NameType == dntUnknown || r.NameType == dntFile) && QFileInfo(file).isFile() &&
               IsSQLiteFile(file)) {
        r.NameType = dntFile;
        r.Settings = SQLiteSettings(QFileInfo(file).absoluteFilePath());
        r.Kind = ddSQLite;
        return r;
    } else if (r.NameType == dntFile || QFileInfo(file).isFile()) {
        r.NameType = dntFile;
        const TDBDrv kind = FileKindFromExtension(file);
        if (kind == ddFB || kind == ddIB) {
            r.Settings.Driver = QStringLiteral("QIBASE");
            r.Settings.DatabaseName = QFileInfo(file).absoluteFilePath();
            r.Settings.Kind = kind;
            r.Kind = kind;
            r.Settings.UserName = userName;
            r.Settings.Password = password;
            return r;
        }
        if (kind == ddUnknown)
            throw ConnectError(ConnText::FormatNotFound);
        throw ConnectError(QStringLiteral("No database engine on this system reads the format: ") +
                           DriverKindName(kind));
    } else if (r.NameType == dntFolder || QFileInfo(file).isDir()) {
        throw ConnectError(ConnText::FormatNotFound);
    } else {
        r.NameType = dntAlias;
        r.ConString = QStringLiteral("DSN=") + r.Name + u';';
    }
    if (!userName.isEmpty() || !password.isEmpty())
        r.ConString = SetConnectionCredentials(r.ConString, userName, password, true, true);
    r.Settings = SettingsFromConnectionString(r.ConString);
    r.Kind = r.Settings.Kind;
    return r;
}

// Tries the connection, then the other password key spelling, then the
// login prompt until it connects or the user cancels.
bool ConnectWithLogin(SqlConnection &connection, Resolved &r, QString &userName, QString &password,
                      ConnectionHooks &hooks)
{
    QString error;
    try {
        connection.Connect();
        return true;
    } catch (const ConnectError &e) {
        error = e.message();
    }
    for (;;) {
        if (!hooks.LoginPrompt)
            throw ConnectError(error);
        if (!hooks.LoginPrompt(error, r.Name, userName, password))
            return false;
        connection.SetCredentials(userName, password);
        try {
            connection.Connect();
            return true;
        } catch (const ConnectError &e) {
            error = e.message();
        }
    }
}

std::shared_ptr<SqlConnection> Connect(TROZedazi &report, ConnectionHooks &hooks,
                                       TkzDBInfoList &list, TDBDrv &kind)
{
    const bool interBase = report.DataSourceType() == dstInterbase;
    QString userName = report.DBUserName();
    QString password = report.DBPassword();
    Resolved r;
    if (interBase) {
        const PrefixedName p = SplitNamePrefix(report.DBName().trimmed(), PrefixEngine::InterBase);
        r.Name = p.Name;
        r.NameType = dntFile;
        r.Settings.Driver = QStringLiteral("QIBASE");
        r.Settings.DatabaseName = QString(p.Name).replace(u'\\', u'/');
        r.Kind = r.Settings.Kind = r.Name.toLower().endsWith(QLatin1String(".fdb")) ? ddFB : ddIB;
    } else {
        r = ResolveAdoName(report.DBName(), userName, password);
    }
    // An empty user name or password is taken from the connection string.
    if (userName.isEmpty())
        userName = r.Settings.UserName;
    if (password.isEmpty())
        password = r.Settings.Password;
    const TDBInfoBaseType base = interBase ? dbtIB : dbtADO;
    const int found = list.Find(base, r.Name, userName);
    if (found >= 0) {
        TkzDBInfo &entry = list.Items(found);
        if (entry.Ref && entry.Ref->Connected()) {
            kind = entry.DBDrv;
            auto ref = entry.Ref;
            list.MoveToEnd(found);
            return ref;
        }
        if (userName.isEmpty())
            userName = entry.UserID;
        if (password.isEmpty())
            password = entry.TempPassword;
    }
    r.Settings.UserName = userName;
    r.Settings.Password = password;
    auto connection = std::make_shared<SqlConnection>(r.Settings);
    if (!ConnectWithLogin(*connection, r, userName, password, hooks))
        return nullptr;
    TkzDBInfo entry;
    entry.Name = r.Name;
    entry.ConString = r.ConString;
    RemoveConnectionKey(QStringLiteral("PASSWORD"), entry.ConString);
    RemoveConnectionKey(QStringLiteral("PWD"), entry.ConString);
    entry.UserID = userName;
    entry.TempPassword = password;
    entry.Drv = interBase ? QStringLiteral("Interbase") : ConnectionProviderText(r.ConString);
    entry.DBDrv = r.Kind;
    entry.NameType = r.NameType;
    entry.BaseType = base;
    entry.Ref = connection;
    list.AddItem(std::move(entry));
    kind = r.Kind;
    return connection;
}

} // namespace

void TkzDBInfoList::SetMaxCount(int value)
{
    m_maxCount = std::clamp(value, 4, 254);
    Trim();
}

void TkzDBInfoList::Trim()
{
    while (Count() > m_maxCount)
        m_items.erase(m_items.begin());
}

TkzDBInfo &TkzDBInfoList::AddItem(TkzDBInfo item)
{
    item.Name = item.Name.trimmed();
    item.ConString = item.ConString.trimmed();
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (Same(it->Name, item.Name) && it->ConString == item.ConString &&
            it->UserID == item.UserID && Same(it->Drv, item.Drv) && it->NameType == item.NameType &&
            it->BaseType == item.BaseType) {
            m_items.erase(it);
            break;
        }
    m_items.push_back(std::move(item));
    Trim();
    return m_items.back();
}

void TkzDBInfoList::MoveToEnd(int index)
{
    TkzDBInfo item = std::move(m_items.at(static_cast<size_t>(index)));
    m_items.erase(m_items.begin() + index);
    m_items.push_back(std::move(item));
}

int TkzDBInfoList::Find(TDBInfoBaseType base, const QString &name, const QString &userName) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        const TkzDBInfo &e = m_items[static_cast<size_t>(i)];
        if (e.BaseType == base && Same(e.Name, name) &&
            (userName.isEmpty() || Same(e.UserID, userName)))
            return i;
    }
    return -1;
}

void TkzDBInfoList::ReleaseConnections()
{
    for (TkzDBInfo &e : m_items)
        e.Ref.reset();
}

TkzDBInfoList &ConnectionList()
{
    static TkzDBInfoList list;
    // The drivers' own registry goes before static objects do, so the live
    // connections are released while the application object still exists.
    static const bool releaseAtExit = [] {
        qAddPostRoutine([] { ConnectionList().ReleaseConnections(); });
        return true;
    }();
    Q_UNUSED(releaseAtExit);
    return list;
}

bool OpenReportRecordSet(TROZedazi &report, ConnectionHooks &hooks, TkzDBInfoList &list)
{
    const TKZDataSourceType type = report.DataSourceType();
    if (report.DBName().trimmed().isEmpty()) {
        QString text = hooks.LanguageText ? hooks.LanguageText(155) : QString();
        if (text.isEmpty())
            text = QStringLiteral("Invalid database name: %s");
        throw ConnectError(QString(text).replace(QLatin1String("%s"), report.DBName()));
    }
    TDBDrv kind = ddUnknown;
    std::shared_ptr<SqlConnection> connection = Connect(report, hooks, list, kind);
    if (!connection)
        return false;
    report.Dataset.reset();
    const bool sql = IsSelectStatement(report.DSName());
    const RecordSetEngine engine =
        type == dstInterbase ? RecordSetEngine::InterBase : RecordSetEngine::ADO;
    auto set = std::make_shared<SqlRecordSet>(connection, engine);
    if (!sql && type != dstInterbase) {
        set->SetCommandType(CommandType::Table);
        set->SetSQL(report.DSName().trimmed());
    } else {
        QString text = sql ? report.DSName() : QStringLiteral("select * from ") + report.DSName();
        text = ExpandQueryMacros(text, hooks.Arguments, hooks.Query);
        set->SetCommandType(CommandType::Text);
        set->SetSQL(text);
        if (!ApplyQueryParameters(*set, report.Parameters(), hooks.Arguments, hooks.Query,
                                  hooks.ParamDialogCaption))
            return false;
    }
    report.Dataset = std::move(set);
    return true;
}
