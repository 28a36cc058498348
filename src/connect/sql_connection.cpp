/*
 * Turns ADO- and ODBC-style connection strings into SqlSettings, and opens those settings either
 * as QtSql connections or as the program's own folder and workbook readers.
 * SettingsFromConnectionString hands the string to SettingsFrom, which picks a branch by the
 * Provider and Driver keys (Jet/ACE, ODBC, SQL Server, SQLite, PostgreSQL, Firebird/InterBase,
 * MySQL) and throws ConnectError when nothing here reads the format. SqlConnection registers a
 * uniquely named QSqlDatabase when constructed, opens it in Connect after per-driver checks and
 * environment fallbacks for credentials, and removes it when destroyed. The folder and Excel
 * readers get no QSqlDatabase and only track an open flag. A background reader registered on a
 * connection is made to finish before anyone uses the database again.
 */
#include "connect/sql_connection.h"

#include "connect/desktop_query.h"
#include "connect/engine_forms.h"
#include "connect/excel_reader.h"
#include "connect/firebird_probe.h"
#include "connect/firebird_text_blobs.h"
#include "connect/odbc_access.h"
#include "connect/sqlite_declared_types.h"
#include "connect/sqlite_rows.h"
#include "connect/typed_parameters.h"
#include "data/sql_parser.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <optional>
#include <utility>

// Falls back to a fixed text when the driver gives a blank message, so a ConnectError built from
// it never carries an empty message.
QString EngineMessage(const QSqlError &error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("The database reported an unknown error.") : text;
}

// Each named parameter that ReplaceSqlParams hands to the callback is replaced by "?" and its name
// is appended to names, so the list lines up one entry per placeholder in callback order.
QString PositionalCommand(const QString &sql, QStringList &names)
{
    return ReplaceSqlParams(sql, [&names](const QString &name) {
        names << name;
        return QStringLiteral("?");
    });
}

namespace {

// Trims the text and strips one pair of enclosing braces, as ODBC writes driver names: "
// {MDBTools} " becomes "MDBTools". Text with only an opening or only a closing brace is returned
// trimmed but otherwise unchanged.
QString Unbraced(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2);
    return text;
}

// Tries the keys in the given order and returns the first non-empty value, trimmed. The callers
// pass each key with its trailing "=". When no key is set, the result is empty.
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
    // The provider key is removed first so that it is never handed on in the ODBC string.
    RemoveConnectionKey(QStringLiteral("Provider"), text);
    const qsizetype wrapped =
        text.indexOf(QLatin1String("Extended Properties=\""), 0, Qt::CaseInsensitive);
    if (wrapped >= 0) {
        // 21 is the length of `Extended Properties="`, so from points at the first character
        // inside the quotes. Without a closing quote, everything after the opening quote is kept.
        const qsizetype from = wrapped + 21;
        const qsizetype close = text.indexOf(u'"', from);
        text = text.mid(from, close < 0 ? -1 : close - from);
    }
    const QString source = ConnectionKeyValue(text, QStringLiteral("Data Source="));
    // A Data Source value becomes a leading DSN key only when the string has no DSN of its own.
    // For example, a string with "Data Source=sales" starts with "DSN=sales;" afterwards.
    if (!source.isEmpty() && !text.contains(QLatin1String("DSN="), Qt::CaseInsensitive)) {
        RemoveConnectionKey(QStringLiteral("Data Source"), text);
        text = QStringLiteral("DSN=") + source + u';' + text;
    }
    return text;
}

// Only the MySQL driver gets a package name appended to the not-installed message. Every other
// driver gets an empty suffix.
QString DriverPackageHint(const QString &driver)
{
    if (driver == QLatin1String("QMYSQL"))
        return QStringLiteral(" (package libqt6sql6-mysql)");
    return QString();
}

// MDBTools says little about a file it cannot read; what is wrong is said here.
void RequireAccessFile(const QString &path)
{
    QFile file(path);
    // Existence is tested before reading, so a missing file and an unreadable one give different
    // messages.
    if (!QFileInfo(path).isFile())
        throw ConnectError(QStringLiteral("Database file does not exist: ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConnectError(QStringLiteral("The database file %1 cannot be read: %2")
                               .arg(path, file.errorString()));
    // The first 19 bytes are read and bytes 4 to 18 (15 characters) are compared with the two
    // signatures. A file shorter than 19 bytes yields a shorter array and fails the test.
    const QByteArray header = file.read(19).mid(4);
    if (header != "Standard Jet DB" && header != "Standard ACE DB")
        throw ConnectError(
            QStringLiteral("The file %1 is no Access database (.mdb, .accdb)").arg(path));
}

void RequireAnsweringServer(const SqlSettings &settings)
{
    // The server address taken from the database name is used unless a host name is set. A host
    // name replaces it, with the configured port, or 3050 when the port is not positive. When
    // there is neither, no server probe is made.
    std::optional<FirebirdServerAddress> address = FirebirdServerOf(settings.DatabaseName);
    if (!settings.HostName.isEmpty())
        address =
            FirebirdServerAddress{settings.HostName, settings.Port > 0 ? settings.Port : 3050};
    if (address)
        RequireFirebirdServerAnswer(*address, ConnectTimeoutSeconds());
}

} // namespace

int ConnectTimeoutSeconds()
{
    bool ok = false;
    // A value that is not a number, or that lies outside 1..600, gives 15. So "0", "900" and an
    // unset variable all yield 15 seconds.
    const int seconds = qEnvironmentVariableIntValue("FOLIOSCOPE_CONNECT_TIMEOUT", &ok);
    return ok && seconds >= 1 && seconds <= 600 ? seconds : 15;
}

bool IsSQLiteFile(const QString &fileName)
{
    // The extension is checked first, case-insensitively, so "x.SQLITE" matches without opening
    // the file. Other names fall back to reading the header.
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".sqlite")) || lower.endsWith(QLatin1String(".sqlite3")) ||
        lower.endsWith(QLatin1String(".db3")))
        return true;
    return HasSQLiteHeader(fileName);
}

bool HasSQLiteHeader(const QString &fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // Compares the first 16 bytes with the header text including its terminating zero byte. The
    // explicit length of 16 keeps that zero inside the QByteArray.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool IsFolderReaderDriver(const QString &driver)
{
    // These three drivers are not QtSql drivers. SqlConnection registers no QSqlDatabase for them
    // and tracks their open state itself.
    return driver == TextFolderDriver || driver == DbaseFolderDriver || driver == ExcelFileDriver;
}

namespace {

using DriverList = std::function<QStringList()>;

QString LocalPath(QString path)
{
    path = path.trimmed();
    // Backslashes become slashes, so "C:\data\t1" is turned into "C:/data/t1".
    path.replace(u'\\', u'/');
    return path;
}

[[noreturn]] void ThrowNoEngine(TDBDrv kind, const QString &provider)
{
    throw ConnectError(NoEngineMessage(kind, provider));
}

SqlSettings FolderReaderSettings(const QString &driver, const QString &path, const QString &options,
                                 TDBDrv kind)
{
    // The folder readers take a directory as DatabaseName. The options are passed through
    // unchanged.
    SqlSettings settings;
    settings.Driver = driver;
    QString folder = LocalPath(path);
    // Strings built for a file name the file; its folder holds the tables.
    if (QFileInfo(folder).isFile())
        folder = QFileInfo(folder).absolutePath();
    settings.DatabaseName = folder;
    settings.ConnectOptions = options;
    settings.Kind = kind;
    return settings;
}

// Workbooks are read by our own reader; the binary .xlsb form has none.
SqlSettings ExcelSettings(const QString &file, const QString &options)
{
    const QString path = LocalPath(file);
    // Only a file with an Excel extension that the workbook reader does not accept is refused.
    // Files with other extensions go to the reader unchecked.
    if (FileKindFromExtension(path) == ddExcel && !ExcelWorkbook::IsWorkbookFile(path))
        ThrowNoEngine(ddNoMatter, QStringLiteral("Excel binary workbook ") + path);
    SqlSettings settings;
    settings.Driver = ExcelFileDriver;
    settings.DatabaseName = path;
    settings.ConnectOptions = options;
    settings.Kind = ddExcel;
    return settings;
}

// The installed ODBC driver that stands in for a Windows one; a clear error
// naming the format and the package when it is missing.
QString RequireOdbcDriver(const DriverList &drivers, const QString &name, TDBDrv kind,
                          const QString &package)
{
    // The installed name that was found, not the requested one, is what callers write into
    // DRIVER={...}.
    const QString found = FindDriverIn(drivers(), name);
    if (found.isEmpty())
        throw ConnectError(QStringLiteral("The format %1 is read through the ODBC driver \"%2\", "
                                          "which is not installed (package %3).")
                               .arg(DriverKindName(kind), name, package));
    return found;
}

bool DriverInstalled(const DriverList &drivers, const QString &driver)
{
    // Compares the whole name with each installed driver, ignoring case.
    for (const QString &name : drivers())
        if (name.compare(driver, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

SqlSettings OdbcSettings(const QString &odbcString, TDBDrv kind)
{
    SqlSettings settings;
    settings.Driver = QStringLiteral("QODBC");
    settings.DatabaseName = odbcString;
    settings.Kind = kind;
    // Both ODBC timeouts get the same number of seconds: by default
    // "SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=15".
    settings.ConnectOptions =
        QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
            .arg(ConnectTimeoutSeconds());
    return settings;
}

// psqlODBC keeps a whole result in memory unless it reads through a cursor.
// Reports read their rows forward once, so a string that names that driver
// and says nothing about it reads in batches; a data source name keeps the
// setting of its odbc.ini section.
QString WithCursorReads(const QString &odbcString, const QString &driver)
{
    // Only the driver's file name, lower-cased, is tested. So a full library path matches as well
    // as a registered driver name does.
    const QString name = QFileInfo(driver).fileName().toLower();
    const bool psqlOdbc =
        name.startsWith(QLatin1String("postgresql")) || name.startsWith(QLatin1String("psqlodbc"));
    // Any other driver, and any string that already sets UseDeclareFetch to whatever value, is
    // returned untouched.
    if (!psqlOdbc ||
        !ConnectionKeyValue(odbcString + u';', QStringLiteral("UseDeclareFetch=")).isEmpty())
        return odbcString;
    QString result = odbcString;
    if (!result.isEmpty() && !result.endsWith(u';'))
        result += u';';
    // Example: "DRIVER={psqlodbc};Server=h" becomes
    // "DRIVER={psqlodbc};Server=h;UseDeclareFetch=1;Fetch=2000;".
    return result + QStringLiteral("UseDeclareFetch=1;Fetch=2000;");
}

// Access files are read-only through MDBTools.
SqlSettings AccessSettings(const QString &file, const DriverList &drivers)
{
    // Throws, naming Access and the odbc-mdbtools package, when no MDBTools driver is installed.
    // Otherwise the file is read through that driver's DBQ key.
    const QString driver = RequireOdbcDriver(drivers, QStringLiteral("MDBTools"), ddACCESS,
                                             QStringLiteral("odbc-mdbtools"));
    return OdbcSettings(QStringLiteral("DRIVER={") + driver + QStringLiteral("};DBQ=") +
                            LocalPath(file) + u';',
                        ddACCESS);
}

struct HostAndPort
{
    QString Host;
    // -1 means no port was given, and SqlServerSettings then writes no Port key.
    int Port = -1;
};

// "tcp:host,1433", "(local)", "host\\instance" as SQL Server strings write them.
HostAndPort SqlServerAddress(QString server)
{
    server = server.trimmed();
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        server = server.mid(4);
    HostAndPort address;
    // The last comma splits off a port: "tcp:db1,1433" gives host "db1" and port 1433. A comma at
    // position 0 is not treated as a separator.
    const qsizetype comma = server.lastIndexOf(u',');
    if (comma > 0) {
        address.Port = server.mid(comma + 1).trimmed().toInt();
        server = server.left(comma).trimmed();
    }
    const qsizetype slash = server.indexOf(u'\\');
    const QString machine = slash < 0 ? server : server.left(slash);
    // "." or "(local)" as the machine part becomes localhost, and an instance part is kept:
    // ".\SQLEXPRESS" becomes "localhost\SQLEXPRESS".
    if (machine == QLatin1String(".") ||
        machine.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost") + (slash < 0 ? QString() : server.mid(slash));
    address.Host = server;
    return address;
}

SqlSettings SqlServerSettings(const QString &connectionString, const DriverList &drivers)
{
    // Throws when no FreeTDS driver is installed, before any key of the string is read.
    const QString driver =
        RequireOdbcDriver(drivers, QStringLiteral("FreeTDS"), ddMSSQL, QStringLiteral("tdsodbc"));
    const HostAndPort address = SqlServerAddress(
        FirstKeyValue(connectionString, {"Data Source=", "Server=", "Address=", "Addr="}));
    QString odbc =
        QStringLiteral("DRIVER={") + driver + QStringLiteral("};Server=") + address.Host + u';';
    // The port is written only when it is positive, so a bare host leaves the port to the driver.
    if (address.Port > 0)
        odbc += QStringLiteral("Port=%1;").arg(address.Port);
    const QString database = FirstKeyValue(connectionString, {"Initial Catalog=", "Database="});
    if (!database.isEmpty())
        odbc += QStringLiteral("Database=") + database + u';';
    // Asks FreeTDS to hand text to the client as UTF-8.
    odbc += QStringLiteral("ClientCharset=UTF-8;");
    return OdbcSettings(odbc, ddMSSQL);
}

SqlSettings MySqlSettings(const QString &connectionString)
{
    SqlSettings settings;
    settings.Driver = QStringLiteral("QMYSQL");
    settings.Kind = ddMYSQL;
    // The OLE DB provider names the server "Location" and the database "Data Source".
    const QString location = FirstKeyValue(connectionString, {"Location="});
    QString host = location.isEmpty()
                       ? FirstKeyValue(connectionString, {"Server=", "Host=", "Data Source="})
                       : location;
    // With a Location key, Data Source names the database. Without one, Data Source is only a host
    // candidate, and Database, Initial Catalog or DB name the database.
    settings.DatabaseName =
        location.isEmpty()
            ? FirstKeyValue(connectionString, {"Database=", "Initial Catalog=", "DB="})
            : FirstKeyValue(connectionString, {"Data Source=", "Database="});
    // A "host:port" form is split at the last colon, and a Port key then overrides it:
    // "Server=db:3307;Port=3308" connects to port 3308.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0) {
        settings.Port = host.mid(colon + 1).toInt();
        host = host.left(colon);
    }
    settings.HostName = host;
    const QString port = FirstKeyValue(connectionString, {"Port="});
    if (!port.isEmpty())
        settings.Port = port.toInt();
    settings.ConnectOptions =
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(ConnectTimeoutSeconds());
    return settings;
}

// A Jet or ACE provider: text and dBASE folders through our readers, Access
// files through MDBTools, every other ISAM format fails by name.
SqlSettings JetSettings(const QString &connectionString, const DriverList &drivers)
{
    const QString format = JetIsamFormat(connectionString);
    const QString path = FirstKeyValue(connectionString, {"Data Source=", "DATABASE=", "DBQ="});
    const QString options = ConnectionExtendedProperties(connectionString);
    // Without an ISAM format the extension decides. Access files and unknown extensions go to
    // MDBTools, Excel files to the workbook reader, and anything else throws.
    if (format.isEmpty()) {
        const TDBDrv fileKind = FileKindFromExtension(path);
        if (fileKind == ddACCESS || fileKind == ddUnknown)
            return AccessSettings(path, drivers);
        if (fileKind == ddExcel)
            return ExcelSettings(path, options);
        ThrowNoEngine(fileKind, path);
    }
    const TDBDrv kind = DriverKindFromName(format);
    if (kind == ddExcel)
        return ExcelSettings(path, options);
    if (kind == ddTXT)
        return FolderReaderSettings(TextFolderDriver, path, options, ddTXT);
    // FoxPro tables are read by the dBASE folder reader and reported as dBASE.
    if (kind == ddDBASE || kind == ddFoxPro)
        return FolderReaderSettings(DbaseFolderDriver, path, options, ddDBASE);
    ThrowNoEngine(kind, format);
}

// ODBC strings of Windows drivers that have a stand-in here; an empty Driver
// when the string goes to unixODBC as it is.
SqlSettings MappedOdbcSettings(const QString &connectionString, const QString &driver,
                               const DriverList &drivers)
{
    // Text, dBASE, FoxPro and Excel drivers are always replaced by the readers here, even when an
    // ODBC driver with that name is installed. The remaining kinds are mapped only when the named
    // driver is missing.
    const TDBDrv kind = DriverKindFromName(driver);
    const QString folder = FirstKeyValue(connectionString, {"DefaultDir=", "DBQ="});
    switch (kind) {
    case ddTXT:
        return FolderReaderSettings(TextFolderDriver, folder, QString(), ddTXT);
    case ddDBASE:
    case ddFoxPro:
        return FolderReaderSettings(DbaseFolderDriver, folder, QString(), ddDBASE);
    case ddExcel:
        return ExcelSettings(FirstKeyValue(connectionString, {"DBQ=", "Database="}), QString());
    default:
        break;
    }
    if (DriverInstalled(drivers, driver))
        return SqlSettings();
    switch (kind) {
    case ddVFoxPro: {
        const QString type = FirstKeyValue(connectionString, {"SourceType="});
        // A Visual FoxPro string for free tables (SourceType=DBF) reads its SourceDB folder as
        // dBASE. Any other source type throws.
        if (type.compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0)
            return FolderReaderSettings(DbaseFolderDriver,
                                        FirstKeyValue(connectionString, {"SourceDB="}), QString(),
                                        ddDBASE);
        ThrowNoEngine(kind, driver);
    }
    case ddACCESS:
        return AccessSettings(FirstKeyValue(connectionString, {"DBQ=", "Database="}), drivers);
    case ddMSSQL:
        return SqlServerSettings(connectionString, drivers);
    case ddMYSQL:
        return MySqlSettings(connectionString);
    case ddPDOX:
    case ddORA:
    case ddHTML:
    case ddLotus:
        ThrowNoEngine(kind, driver);
    default:
        return SqlSettings();
    }
}

bool IsSqlServerProvider(const QString &lowerProvider)
{
    // Prefix test on the lower-cased provider, so "SQLOLEDB.1" matches "sqloledb".
    for (const char *name : {"sqloledb", "sqlncli", "msoledbsql", "sqlclient"})
        if (lowerProvider.startsWith(QLatin1String(name)))
            return true;
    return false;
}

SqlSettings SettingsFrom(const QString &connectionString, const DriverList &drivers)
{
    const QString provider = ConnectionKeyValue(connectionString, QStringLiteral("Provider="));
    const QString lowerProvider = provider.toLower();
    const QString driver =
        Unbraced(ConnectionKeyValue(connectionString, QStringLiteral("Driver=")));
    // The credentials are read once, and withCredentials adds them to the settings of whichever
    // branch returns.
    const QString userName = FirstKeyValue(connectionString, {"USER ID=", "UID="});
    const QString password = FirstKeyValue(connectionString, {"PASSWORD=", "PWD="});
    auto withCredentials = [&](SqlSettings settings) {
        settings.UserName = userName;
        settings.Password = password;
        // MySQL strings may name the user with "User=" when neither USER ID nor UID is given.
        if (settings.Driver == QLatin1String("QMYSQL") && userName.isEmpty())
            settings.UserName = FirstKeyValue(connectionString, {"USER="});
        return settings;
    };
    // Jet and ACE providers are tested before the ODBC check, so their strings never reach
    // unixODBC.
    if (lowerProvider.startsWith(QLatin1String("microsoft.jet.oledb")) ||
        lowerProvider.startsWith(QLatin1String("microsoft.ace.oledb")))
        return withCredentials(JetSettings(connectionString, drivers));
    // A string counts as ODBC when its provider is MSDASQL, or when it has no provider but has a
    // Driver or DSN key.
    const bool odbc = lowerProvider.startsWith(QLatin1String("msdasql")) ||
                      (provider.isEmpty() &&
                       (!driver.isEmpty() ||
                        connectionString.contains(QLatin1String("DSN="), Qt::CaseInsensitive)));
    if (odbc) {
        if (!driver.isEmpty()) {
            const SqlSettings mapped = MappedOdbcSettings(connectionString, driver, drivers);
            if (!mapped.Driver.isEmpty())
                return withCredentials(mapped);
        }
        const QString file = FirstKeyValue(connectionString, {"Database=", "DBQ="});
        // A SQLite ODBC driver with a database file skips ODBC and opens the file with QSQLITE
        // directly.
        if (driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) && !file.isEmpty()) {
            SqlSettings settings;
            settings.Driver = QStringLiteral("QSQLITE");
            settings.DatabaseName = file;
            settings.Kind = ddSQLite;
            return withCredentials(settings);
        }
        SqlSettings settings = OdbcSettings(OdbcPart(connectionString), DriverKindFromName(driver));
        settings.DatabaseName = WithCursorReads(settings.DatabaseName, driver);
        // A bare data source goes by name: unixODBC finds DSNs of its user
        // configuration only that way, not through "DSN=" strings.
        QString rest = settings.DatabaseName;
        // Each DSN and credential key is removed, including repeats. Whatever is left shows what
        // else the string sets; when nothing is, only the DSN value is kept, so
        // "DSN=sales;UID=a;PWD=b;" becomes "sales".
        for (const char *key : {"DSN", "UID", "PWD", "USER ID", "PASSWORD"})
            while (RemoveConnectionKey(QString::fromLatin1(key), rest)) {
            }
        if (rest.trimmed().isEmpty())
            settings.DatabaseName = FirstKeyValue(settings.DatabaseName, {"DSN="});
        return withCredentials(settings);
    }
    // SQL Server providers go through FreeTDS, like SQL Server ODBC drivers that are not
    // installed.
    if (IsSqlServerProvider(lowerProvider))
        return withCredentials(SqlServerSettings(connectionString, drivers));
    const QString source = FirstKeyValue(connectionString, {"Data Source=", "Server=", "Host="});
    // A SQLite provider is recognized by name. Any other source is recognized by its extension or
    // its file header.
    if (lowerProvider.contains(QLatin1String("sqlite")) || IsSQLiteFile(source)) {
        SqlSettings settings;
        settings.Driver = QStringLiteral("QSQLITE");
        settings.DatabaseName = source;
        settings.Kind = ddSQLite;
        return withCredentials(settings);
    }
    const TDBDrv kind = DriverKindFromName(provider);
    if (kind == ddPGSQL || lowerProvider.contains(QLatin1String("pgnp"))) {
        SqlSettings settings;
        settings.Driver = QStringLiteral("QPSQL");
        settings.HostName = source;
        // "Data Source=db:5433" gives host "db" and port 5433. A Port key still overrides that
        // port.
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
        settings.ConnectOptions = QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds());
        // libpq settings of the user's own (sslmode, application_name, ...).
        const QString extra = ConnectionExtendedProperties(connectionString);
        if (!extra.isEmpty())
            settings.ConnectOptions += u';' + extra;
        settings.Kind = ddPGSQL;
        return withCredentials(settings);
    }
    if (kind == ddFB || kind == ddIB || lowerProvider.contains(QLatin1String("ibprovider")) ||
        lowerProvider.contains(QLatin1String("lcpi"))) {
        SqlSettings settings;
        settings.Driver = QStringLiteral("QIBASE");
        settings.DatabaseName = source;
        // Every matching provider except InterBase is treated as Firebird.
        settings.Kind = kind == ddIB ? ddIB : ddFB;
        return withCredentials(settings);
    }
    if (kind == ddMYSQL)
        return withCredentials(MySqlSettings(connectionString));
    // A string with no provider and no "=" is taken as a connection alias that is not known.
    if (provider.isEmpty() && !connectionString.contains(u'='))
        throw ConnectError(UnknownAliasMessage(connectionString.trimmed()));
    ThrowNoEngine(kind, provider.isEmpty() ? connectionString : provider);
}

} // namespace

SqlSettings SettingsFromConnectionString(const QString &connectionString)
{
    std::optional<QStringList> installed;
    // The installed ODBC drivers are listed at most once per call, and only when a branch asks for
    // them. Strings that never reach a driver check list nothing.
    return SettingsFrom(connectionString, [&installed] {
        if (!installed) {
            installed.emplace();
            OdbcAccess::Instance().ListODBCDrivers(*installed);
        }
        return *installed;
    });
}

SqlSettings SettingsFromConnectionString(const QString &connectionString,
                                         const QStringList &installedOdbcDrivers)
{
    // The caller's list is used as it is, and OdbcAccess is never queried.
    return SettingsFrom(connectionString, [&installedOdbcDrivers] { return installedOdbcDrivers; });
}

SqlConnection::SqlConnection(SqlSettings settings) : m_settings(std::move(settings))
{
    // An atomic counter gives each connection its own registration name ("fsc-connection-1", then
    // "fsc-connection-2"), so concurrent constructions never share a QSqlDatabase.
    static QAtomicInteger<int> counter;
    m_name = QStringLiteral("fsc-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    if (IsFolderReaderDriver(m_settings.Driver))
        return;
    // A missing QtSql driver fails at construction, before any database is registered.
    if (!QSqlDatabase::isDriverAvailable(m_settings.Driver))
        throw ConnectError(QStringLiteral("The database driver is not installed: ") +
                           m_settings.Driver + DriverPackageHint(m_settings.Driver));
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
    if (IsFolderReaderDriver(m_settings.Driver))
        return;
    {
        // The handle lives in its own block so it is destroyed before removeDatabase. QtSql would
        // otherwise find the connection still in use.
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
    // For the readers, Connect only checks that the workbook file or the table folder exists, then
    // sets the open flag.
    if (m_settings.Driver == ExcelFileDriver) {
        if (!QFileInfo(m_settings.DatabaseName).isFile())
            throw ConnectError(QStringLiteral("The workbook does not exist: ") +
                               m_settings.DatabaseName);
        m_folderOpen = true;
        return;
    }
    if (IsFolderReaderDriver(m_settings.Driver)) {
        if (!QFileInfo(m_settings.DatabaseName).isDir())
            throw ConnectError(QStringLiteral("The folder of the tables does not exist: ") +
                               m_settings.DatabaseName);
        m_folderOpen = true;
        return;
    }
    QSqlDatabase db = Database();
    // An open database returns at once, so a repeated Connect keeps its session and its
    // credentials.
    if (db.isOpen())
        return;
    // A missing SQLite file is reported before opening. The file is then opened read-only with a
    // busy timeout in milliseconds (15000 by default).
    if (m_settings.Driver == QLatin1String("QSQLITE") &&
        !QFileInfo(m_settings.DatabaseName).isFile())
        throw ConnectError(QStringLiteral("unable to open database file: ") +
                           m_settings.DatabaseName);
    if (m_settings.Driver == QLatin1String("QSQLITE"))
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(ConnectTimeoutSeconds() * 1000));
    QString userName = m_settings.UserName;
    QString password = m_settings.Password;
    // The server probe runs before the open attempt, so an unreachable Firebird host fails within
    // the connect timeout.
    if (m_settings.Driver == QLatin1String("QIBASE")) {
        RequireAnsweringServer(m_settings);
        // The driver always hands the client a user name, so the client's
        // own ISC_USER and ISC_PASSWORD are taken here.
        if (userName.isEmpty())
            userName = qEnvironmentVariable("ISC_USER");
        if (password.isEmpty())
            password = qEnvironmentVariable("ISC_PASSWORD");
    }
    if (m_settings.Driver == QLatin1String("QMYSQL") && password.isEmpty())
        password = qEnvironmentVariable("MYSQL_PWD");
    if (m_settings.Driver == QLatin1String("QODBC"))
        KeepOdbcLibrariesLoaded();
    // The DBQ path of the ODBC string is checked so that a missing or foreign file gets a readable
    // message.
    if (m_settings.Kind == ddACCESS)
        RequireAccessFile(FirstKeyValue(m_settings.DatabaseName, {"DBQ="}));
    db.setUserName(userName);
    // The credentials, including any environment fallbacks, are passed to open. A failure throws
    // with the engine's message.
    if (!db.open(userName, password))
        throw ConnectError(EngineMessage(db.lastError()));
}

void SqlConnection::Disconnect()
{
    // Clears the reader flag for the folder readers and closes a QtSql database. Database()
    // finishes a pending background reader before closing.
    m_folderOpen = false;
    Database().close();
}

bool SqlConnection::Connected() const
{
    if (IsFolderReaderDriver(m_settings.Driver))
        return m_folderOpen;
    return Database().isOpen();
}

QSqlDatabase SqlConnection::Database() const
{
    // The readers have no QtSql database and get a default, invalid handle.
    if (IsFolderReaderDriver(m_settings.Driver))
        return QSqlDatabase();
    // A pending background reader takes its remaining rows first, so the caller gets a database
    // with no reads in flight. False keeps database() from opening the connection here.
    FinishBackgroundReader();
    return QSqlDatabase::database(m_name, false);
}

void SqlConnection::SetBackgroundReader(const void *reader, std::function<void()> takeRemainingRows)
{
    // A connection holds one reader at a time. Registering a new one first makes the previous
    // reader take its remaining rows.
    FinishBackgroundReader();
    m_reader = reader;
    m_takeRemainingRows = std::move(takeRemainingRows);
}

void SqlConnection::DropBackgroundReader(const void *reader)
{
    // Only the registered reader can clear its registration. A call from an earlier reader changes
    // nothing.
    if (m_reader != reader)
        return;
    m_reader = nullptr;
    m_takeRemainingRows = nullptr;
}

void SqlConnection::FinishBackgroundReader() const
{
    // Runs from const methods such as Database(), so the registration is cleared even on a const
    // connection.
    if (!m_reader)
        return;
    // Dropped first: the reader may drop itself, or use the database, meanwhile.
    const std::function<void()> takeRemainingRows = std::exchange(m_takeRemainingRows, nullptr);
    m_reader = nullptr;
    takeRemainingRows();
}

TFieldType FieldTypeOfMetaType(int metaTypeId)
{
    // Maps a QVariant type to a field type. Char types become ftSmallint, both signed and unsigned
    // long types become ftLargeint, and every type not listed, QString included, becomes ftString.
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
