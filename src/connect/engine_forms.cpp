#include "connect/engine_forms.h"

#include "connect/connection_strings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

QString Pair(const char *key, const QString &value)
{
    return value.isEmpty() ? QString() : QLatin1String(key) + u'=' + value + u';';
}

// The libpq names of a server connection; every other setting is an option.
struct ServerSettings
{
    QString Host, Port, Database, User, Password;
    QStringList Options;
};

ServerSettings ServerSettingsOf(const Pairs &pairs)
{
    ServerSettings settings;
    for (const auto &[key, value] : pairs) {
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            settings.Host = value;
        else if (key == QLatin1String("port"))
            settings.Port = value;
        else if (key == QLatin1String("dbname"))
            settings.Database = value;
        else if (key == QLatin1String("user"))
            settings.User = value;
        else if (key == QLatin1String("password"))
            settings.Password = value;
        else
            settings.Options << key + u'=' + value;
    }
    return settings;
}

// The settings as a string of the PostgreSQL provider; settings with no key
// of their own travel in Extended Properties to the client library.
QString PostgresString(const Pairs &pairs)
{
    const ServerSettings s = ServerSettingsOf(pairs);
    QString text = QStringLiteral("Provider=PostgreSQL OLE DB Provider;") +
                   Pair("Data Source", s.Host) + Pair("Port", s.Port) +
                   Pair("Location", s.Database) + Pair("User ID", s.User) +
                   Pair("Password", s.Password);
    if (!s.Options.isEmpty())
        text +=
            QStringLiteral("Extended Properties=\"") + s.Options.join(u';') + QStringLiteral("\";");
    return text;
}

bool IsUriOf(const QString &text, std::initializer_list<const char *> schemes)
{
    for (const char *scheme : schemes)
        if (text.startsWith(QLatin1String(scheme) + QLatin1String("://"), Qt::CaseInsensitive))
            return true;
    return false;
}

// user, password, host, port and database of a URI, then its query.
Pairs UriPairs(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    Pairs pairs = {
        {QStringLiteral("host"), url.host(QUrl::FullyDecoded)},
        {QStringLiteral("port"), url.port() > 0 ? QString::number(url.port()) : QString()},
        {QStringLiteral("dbname"), url.path(QUrl::FullyDecoded).mid(1)},
        {QStringLiteral("user"), url.userName(QUrl::FullyDecoded)},
        {QStringLiteral("password"), url.password(QUrl::FullyDecoded)},
    };
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        pairs.emplace_back(key, value);
    return pairs;
}

const QStringList &LibpqKeys()
{
    static const QStringList keys = {"host",
                                     "hostaddr",
                                     "port",
                                     "dbname",
                                     "user",
                                     "password",
                                     "passfile",
                                     "connect_timeout",
                                     "client_encoding",
                                     "options",
                                     "application_name",
                                     "sslmode",
                                     "sslcert",
                                     "sslkey",
                                     "sslrootcert",
                                     "sslcrl",
                                     "sslcompression",
                                     "gssencmode",
                                     "krbsrvname",
                                     "service",
                                     "target_session_attrs",
                                     "keepalives",
                                     "keepalives_idle",
                                     "keepalives_interval",
                                     "keepalives_count",
                                     "channel_binding",
                                     "requiressl",
                                     "sslpassword"};
    return keys;
}

// "host=h port=5432 dbname='my db'": every key one libpq knows, values bare
// or in single quotes with backslash escapes.
std::optional<Pairs> LibpqPairs(const QString &text)
{
    Pairs pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    for (skipBlanks(); i < n; skipBlanks()) {
        const qsizetype keyStart = i;
        while (i < n && (text[i].isLetter() || text[i] == u'_'))
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        skipBlanks();
        if (key.isEmpty() || !LibpqKeys().contains(key) || i >= n || text[i] != u'=')
            return std::nullopt;
        ++i;
        skipBlanks();
        QString value;
        if (i < n && text[i] == u'\'') {
            for (++i; i < n && text[i] != u'\''; ++i) {
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                value += text[i];
            }
            if (i >= n)
                return std::nullopt;
            ++i;
        } else {
            // A ";" belongs to the providers' strings, never to a bare libpq value.
            while (i < n && !text[i].isSpace()) {
                if (text[i] == u';')
                    return std::nullopt;
                value += text[i++];
            }
        }
        pairs.emplace_back(key, value);
    }
    const bool names = std::any_of(pairs.begin(), pairs.end(), [](const auto &pair) {
        return pair.first == QLatin1String("host") || pair.first == QLatin1String("hostaddr") ||
               pair.first == QLatin1String("dbname") || pair.first == QLatin1String("service");
    });
    if (!names)
        return std::nullopt;
    return pairs;
}

QString MySqlString(const Pairs &pairs)
{
    const ServerSettings s = ServerSettingsOf(pairs);
    // The MySQL provider names the server "Location" and the database "Data Source".
    return QStringLiteral("Provider=MySQLProv;") +
           Pair("Location", s.Host.isEmpty() ? QStringLiteral("localhost") : s.Host) +
           Pair("Port", s.Port) + Pair("Data Source", s.Database) + Pair("User ID", s.User) +
           Pair("Password", s.Password);
}

QString AdviceFor(TDBDrv kind, const QString &format)
{
    const QString exportAdvice =
        QStringLiteral("or export the data to SQLite, CSV, dBASE or Excel and name that file "
                       "in DBName.");
    const QString lower = format.toLower();
    if (lower.endsWith(QLatin1String(".xlsb")))
        return QStringLiteral("Save the workbook as an Excel workbook (.xlsx) and name that file.");
    switch (kind) {
    case ddLotus:
        return QStringLiteral("Save the sheet as an Excel workbook (.xlsx) or as CSV and name "
                              "that file.");
    case ddHTML:
        return QStringLiteral("Save the table as CSV or as an Excel workbook (.xlsx) and name "
                              "that file.");
    case ddPDOX:
        return QStringLiteral("Export the Paradox tables to dBASE (.dbf) or CSV and name their "
                              "folder, or use a Paradox ODBC driver of your own in the "
                              "connection string (Driver={...}).");
    case ddORA:
        return QStringLiteral("Install Oracle's ODBC driver (Oracle Instant Client ODBC) and "
                              "name it in the connection string "
                              "(Driver={...};DBQ=host:1521/service) or in an ODBC data source, ") +
               exportAdvice;
    default:
        return QStringLiteral("Use an ODBC driver for it of your own, named in the connection "
                              "string (Driver={...}) or in an ODBC data source, ") +
               exportAdvice;
    }
}

} // namespace

QString FirebirdServerName(const QString &text)
{
    const QString name = text.trimmed();
    if (name.startsWith(QLatin1String("inet://"), Qt::CaseInsensitive)) {
        // inet://host:port/path, the path after the first slash.
        const QString rest = name.mid(7);
        const qsizetype slash = rest.indexOf(u'/');
        if (slash <= 0 || slash + 1 >= rest.size())
            return QString();
        QString authority = rest.left(slash);
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon > 0 && !authority.endsWith(u']'))
            authority = authority.left(colon) + u'/' + authority.mid(colon + 1);
        return authority + u':' + rest.mid(slash + 1);
    }
    // A host of two characters or more keeps "C:\data" a Windows path; the
    // path must look like one, so that a data source name with a colon
    // stays a data source name.
    static const QRegularExpression server(
        QStringLiteral(R"(^([A-Za-z0-9._-]{2,}|\[[0-9A-Fa-f:.]+\])(/[A-Za-z0-9_-]+)?:(.+)$)"));
    const QRegularExpressionMatch match = server.match(name);
    if (!match.hasMatch() || name.contains(u'=') || name.contains(u';') ||
        name.contains(QLatin1String("://")) || QFileInfo::exists(name))
        return QString();
    const QString path = match.captured(3);
    static const QRegularExpression pathLike(
        QStringLiteral(R"(^(/|[A-Za-z]:[\\/]|\\\\)|\.(fdb|gdb|ib)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pathLike.match(path).hasMatch() ? name : QString();
}

QString ConnectionStringOfEngineForm(const QString &text)
{
    const QString name = text.trimmed();
    if (IsUriOf(name, {"postgresql", "postgres"})) {
        const Pairs pairs = UriPairs(name);
        return pairs.empty() ? QString() : PostgresString(pairs);
    }
    if (IsUriOf(name, {"mysql", "mariadb"})) {
        const Pairs pairs = UriPairs(name);
        return pairs.empty() ? QString() : MySqlString(pairs);
    }
    if (const std::optional<Pairs> pairs = LibpqPairs(name))
        return PostgresString(*pairs);
    const QString firebird = FirebirdServerName(name);
    if (!firebird.isEmpty())
        return QStringLiteral("Provider=LCPI.IBProvider.5;Data Source=") + firebird + u';';
    return QString();
}

QString NoEngineMessage(TDBDrv kind, const QString &format)
{
    QString shown = DriverKindName(kind).isEmpty() ? format : DriverKindName(kind);
    // A whole connection string may stand for the format; its password stays out.
    for (const char *key : {"PASSWORD", "PWD", "Jet OLEDB:Database Password"})
        while (RemoveConnectionKey(QString::fromLatin1(key), shown)) {
        }
    return QStringLiteral("No database engine on this system reads the format: ") + shown +
           QStringLiteral(". ") + AdviceFor(kind, format);
}

QString UnknownAliasMessage(const QString &name)
{
    return QStringLiteral("\"%1\" is no database file, folder, ODBC data source or connection "
                          "string here. BDE aliases do not exist on Linux: set up an ODBC data "
                          "source of that name (odbc.ini) for the alias's database, or name the "
                          "database file, its folder or a connection string in DBName.")
        .arg(name);
}

QString EngineMissingMessage(const QString &engine)
{
    return QStringLiteral("No database engine on this system reads the format: %1. There is no "
                          "%1 engine for Linux. Use an ODBC driver for %1 of your own, named in "
                          "the connection string (Driver={...}) or in an ODBC data source, or "
                          "export the data to SQLite, CSV, dBASE or Excel and name that file in "
                          "DBName.")
        .arg(engine);
}
