#include "connect/sql_connection.h"

#include "connect/firebird_probe.h"
#include "connect/sqlite_declared_types.h"
#include "data/sql_parser.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString EngineMessage(const QSqlError &error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("The database reported an unknown error.") : text;
}

QString Unbraced(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2);
    return text;
}

QString FirstKeyValue(const QString &text, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = ConnectionKeyValue(text, QString::fromLatin1(key));
        if (!value.isEmpty())
            return value.trimmed();
    }
    return QString();
}

// The ODBC part of an ADO string for the ODBC provider: without the provider
// key, and a data source wrapped in Extended Properties unwrapped.
QString OdbcPart(QString text)
{
    RemoveConnectionKey(QStringLiteral("Provider"), text);
    const qsizetype wrapped =
        text.indexOf(QLatin1String("Extended Properties=\""), 0, Qt::CaseInsensitive);
    if (wrapped >= 0) {
        const qsizetype from = wrapped + 21;
        const qsizetype close = text.indexOf(u'"', from);
        text = text.mid(from, close < 0 ? -1 : close - from);
    }
    const QString source = ConnectionKeyValue(text, QStringLiteral("Data Source="));
    if (!source.isEmpty() && !text.contains(QLatin1String("DSN="), Qt::CaseInsensitive)) {
        RemoveConnectionKey(QStringLiteral("Data Source"), text);
        text = QStringLiteral("DSN=") + source + u';' + text;
    }
    return text;
}

QString NoEngineMessage(TDBDrv kind, const QString &provider)
{
    const QString format = DriverKindName(kind).isEmpty() ? provider : DriverKindName(kind);
    return QStringLiteral("No database engine on this system reads the format: ") + format;
}

QVariant BindValue(const RecordSetParam &param)
{
    if (param.IsNull())
        return QVariant();
    const QString text = param.AsString();
    bool ok = false;
    switch (param.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: {
        const qlonglong value = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(value) : QVariant(text);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        const double value = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
        return ok ? QVariant(value) : QVariant(text);
    }
    case ftBoolean: {
        const QString t = text.trimmed();
        return QVariant(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                        t == QLatin1String("1"));
    }
    case ftDate: {
        const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    case ftDateTime: {
        const QDateTime stamp = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        return stamp.isValid() ? QVariant(stamp) : QVariant(text);
    }
    case ftTime: {
        const QTime time = QTime::fromString(text.trimmed(), Qt::ISODate);
        return time.isValid() ? QVariant(time) : QVariant(text);
    }
    default:
        return QVariant(text);
    }
}

QString ParamName(QString token)
{
    token = token.mid(1);
    if (token.size() >= 2 && (token.front() == u'\'' || token.front() == u'"') &&
        token.back() == token.front())
        token = token.mid(1, token.size() - 2);
    return token;
}

// The command with every parameter replaced by "?", and the parameter names
// in order of occurrence.
QString PositionalCommand(const QString &sql, QStringList &names)
{
    TKZSQLParser parser(sql);
    QString out;
    int last = 0;
    for (int token = parser.NextToken(); token != tokenEnd; token = parser.NextToken()) {
        if (token != tokenParam)
            continue;
        const int start = parser.SourcePos();
        const QString text = parser.TokenString();
        out += sql.mid(last, start - last) + u'?';
        last = start + text.size();
        names << ParamName(text);
    }
    return out + sql.mid(last);
}

QVariant StoredValue(const QVariant &value)
{
    // PostgreSQL hands positive int8 values out unsigned.
    if (value.typeId() == QMetaType::ULongLong)
        return QVariant(value.toLongLong());
    return value;
}

void RequireAnsweringServer(const SqlSettings &settings)
{
    std::optional<FirebirdServerAddress> address = FirebirdServerOf(settings.DatabaseName);
    if (!settings.HostName.isEmpty())
        address =
            FirebirdServerAddress{settings.HostName, settings.Port > 0 ? settings.Port : 3050};
    if (address)
        RequireFirebirdServerAnswer(*address, ConnectTimeoutSeconds);
}

} // namespace

bool IsSQLiteFile(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".sqlite")) || lower.endsWith(QLatin1String(".sqlite3")) ||
        lower.endsWith(QLatin1String(".db3")))
        return true;
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

SqlSettings SettingsFromConnectionString(const QString &connectionString)
{
    const QString provider = ConnectionKeyValue(connectionString, QStringLiteral("Provider="));
    const QString lowerProvider = provider.toLower();
    const QString driver =
        Unbraced(ConnectionKeyValue(connectionString, QStringLiteral("Driver=")));
    SqlSettings settings;
    settings.UserName = FirstKeyValue(connectionString, {"USER ID=", "UID="});
    settings.Password = FirstKeyValue(connectionString, {"PASSWORD=", "PWD="});
    const bool odbc = lowerProvider.startsWith(QLatin1String("msdasql")) ||
                      (provider.isEmpty() &&
                       (!driver.isEmpty() ||
                        connectionString.contains(QLatin1String("DSN="), Qt::CaseInsensitive)));
    if (odbc) {
        const QString file = FirstKeyValue(connectionString, {"Database=", "DBQ="});
        if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) && !file.isEmpty()) {
            settings.Driver = QStringLiteral("QSQLITE");
            settings.DatabaseName = file;
            settings.Kind = ddSQLite;
            return settings;
        }
        settings.Driver = QStringLiteral("QODBC");
        settings.DatabaseName = OdbcPart(connectionString);
        // A bare data source goes by name: unixODBC finds DSNs of its user
        // configuration only that way, not through "DSN=" strings.
        QString rest = settings.DatabaseName;
        for (const char *key : {"DSN", "UID", "PWD", "USER ID", "PASSWORD"})
            while (RemoveConnectionKey(QString::fromLatin1(key), rest)) {
            }
        if (rest.trimmed().isEmpty())
            settings.DatabaseName = FirstKeyValue(settings.DatabaseName, {"DSN="});
        settings.Kind = DriverKindFromName(driver);
        settings.ConnectOptions =
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                .arg(ConnectTimeoutSeconds);
        return settings;
    }
    const QString source = FirstKeyValue(connectionString, {"Data Source=", "Server=", "Host="});
    if (lowerProvider.contains(QLatin1String("sqlite")) || IsSQLiteFile(source)) {
        settings.Driver = QStringLiteral("QSQLITE");
        settings.DatabaseName = source;
        settings.Kind = ddSQLite;
        return settings;
    }
    const TDBDrv kind = DriverKindFromName(provider);
    if (kind == ddPGSQL || lowerProvider.contains(QLatin1String("pgnp"))) {
        settings.Driver = QStringLiteral("QPSQL");
        settings.HostName = source;
        const qsizetype colon = source.lastIndexOf(u':');
        if (colon > 0) {
            settings.HostName = source.left(colon);
            settings.Port = source.mid(colon + 1).toInt();
        }
        const QString port = FirstKeyValue(connectionString, {"Port="});
        if (!port.isEmpty())
            settings.Port = port.toInt();
        settings.DatabaseName =
            FirstKeyValue(connectionString, {"Initial Catalog=", "Location=", "Database="});
        settings.ConnectOptions = QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds);
        settings.Kind = ddPGSQL;
        return settings;
    }
    if (kind == ddFB || kind == ddIB || lowerProvider.contains(QLatin1String("ibprovider")) ||
        lowerProvider.contains(QLatin1String("lcpi"))) {
        settings.Driver = QStringLiteral("QIBASE");
        settings.DatabaseName = source;
        settings.Kind = kind == ddIB ? ddIB : ddFB;
        return settings;
    }
    throw ConnectError(NoEngineMessage(kind, provider.isEmpty() ? connectionString : provider));
}

SqlConnection::SqlConnection(SqlSettings settings) : m_settings(std::move(settings))
{
    static QAtomicInteger<int> counter;
    m_name = QStringLiteral("fsc-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    if (!QSqlDatabase::isDriverAvailable(m_settings.Driver))
        throw ConnectError(QStringLiteral("The database driver is not installed: ") +
                           m_settings.Driver);
    QSqlDatabase db = QSqlDatabase::addDatabase(m_settings.Driver, m_name);
    db.setDatabaseName(m_settings.DatabaseName);
    if (!m_settings.HostName.isEmpty())
        db.setHostName(m_settings.HostName);
    if (m_settings.Port > 0)
        db.setPort(m_settings.Port);
    QString options = m_settings.ConnectOptions;
    // A server host that vanishes mid-read is given up after about a minute,
    // not after the system's two hours of keep-alive silence.
    if (m_settings.Driver == QLatin1String("QPSQL"))
        options += QStringLiteral(";keepalives_idle=30;keepalives_interval=10;keepalives_count=3");
    db.setConnectOptions(options);
}

SqlConnection::~SqlConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void SqlConnection::SetCredentials(const QString &userName, const QString &password)
{
    m_settings.UserName = userName;
    m_settings.Password = password;
}

void SqlConnection::Connect()
{
    QSqlDatabase db = Database();
    if (db.isOpen())
        return;
    if (m_settings.Driver == QLatin1String("QSQLITE") &&
        !QFileInfo(m_settings.DatabaseName).isFile())
        throw ConnectError(QStringLiteral("unable to open database file: ") +
                           m_settings.DatabaseName);
    if (m_settings.Driver == QLatin1String("QSQLITE"))
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(ConnectTimeoutSeconds * 1000));
    if (m_settings.Driver == QLatin1String("QIBASE"))
        RequireAnsweringServer(m_settings);
    db.setUserName(m_settings.UserName);
    if (!db.open(m_settings.UserName, m_settings.Password))
        throw ConnectError(EngineMessage(db.lastError()));
}

void SqlConnection::Disconnect()
{
    Database().close();
}

bool SqlConnection::Connected() const
{
    return Database().isOpen();
}

QSqlDatabase SqlConnection::Database() const
{
    return QSqlDatabase::database(m_name, false);
}

TFieldType FieldTypeOfMetaType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt:
        return ftInteger;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Float:
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftString;
    }
}

SqlRecordSet::SqlRecordSet(std::shared_ptr<SqlConnection> connection, RecordSetEngine engine)
    : MemoryRecordSet(engine), m_connection(std::move(connection))
{
    SetCommandTimeout(0);
    SetReadOnly(true);
}

void SqlRecordSet::SetSQL(const QString &text)
{
    // Parameters survive a new text (a changed ORDER BY) by name.
    std::vector<RecordSetParam> old;
    for (int i = 0; i < ParamCount(); ++i)
        old.push_back(Param(i));
    while (ParamCount() > 0)
        RemoveParam(ParamCount() - 1);
    MemoryRecordSet::SetSQL(text);
    if (GetCommandType() == CommandType::Table)
        return;
    QStringList names;
    PositionalCommand(text, names);
    for (const QString &name : names) {
        RecordSetParam param{name, ftUnknown, QVariant()};
        for (const RecordSetParam &kept : old)
            if (kept.Name.compare(name, Qt::CaseInsensitive) == 0) {
                param = kept;
                param.Name = name;
                break;
            }
        AddParam(param);
    }
}

QString SqlRecordSet::CommandText() const
{
    if (GetCommandType() == CommandType::Table)
        return QStringLiteral("select * from ") + SQL().trimmed();
    return SQL();
}

void SqlRecordSet::OpenData()
{
    m_connection->Connect();
    QStringList names;
    const QString command = PositionalCommand(CommandText(), names);
    QSqlQuery query(m_connection->Database());
    query.setForwardOnly(true);
    if (!query.prepare(command))
        throw RecordSetError(EngineMessage(query.lastError()));
    // The k-th occurrence of a name takes the k-th parameter of that name.
    std::vector<int> used(static_cast<size_t>(ParamCount()), 0);
    for (int i = 0; i < names.size(); ++i) {
        int match = -1;
        for (int p = 0; p < ParamCount(); ++p)
            if (Param(p).Name.compare(names[i], Qt::CaseInsensitive) == 0) {
                match = p;
                if (!used[p])
                    break;
            }
        if (match < 0)
            throw RecordSetError(QStringLiteral("Parameter '%1' not found").arg(names[i]));
        used[match] = 1;
        query.bindValue(i, BindValue(Param(match)));
    }
    if (!query.exec())
        throw RecordSetError(EngineMessage(query.lastError()));

    const QSqlRecord record = query.record();
    auto dateColumns = SQLiteDateColumns(query);
    dateColumns.resize(static_cast<size_t>(record.count()));
    std::vector<FieldDef> defs;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        const TFieldType type = dateColumns[static_cast<size_t>(i)].value_or(
            FieldTypeOfMetaType(field.metaType().id()));
        const int size = type == ftString ? (field.length() > 0 ? field.length() : 255) : 0;
        defs.push_back({field.name(), type, size});
    }
    SetFieldDefs(std::move(defs));
    const int columns = record.count();
    while (query.next()) {
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const auto &dateType = dateColumns[static_cast<size_t>(i)];
            QVariant value = query.isNull(i) ? QVariant() : StoredValue(query.value(i));
            row.push_back(dateType ? SQLiteDateValue(value, *dateType) : value);
        }
        AppendRow(std::move(row));
    }
    if (query.lastError().isValid()) {
        // A read that broke off hands nothing on.
        ClearRows();
        throw RecordSetError(EngineMessage(query.lastError()));
    }
}

void SqlRecordSet::CloseData()
{
    ClearRows();
}

std::unique_ptr<RecordSet> SqlRecordSet::NewQuery() const
{
    return std::make_unique<SqlRecordSet>(m_connection, Engine());
}
