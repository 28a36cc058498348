#include "connect/connection_names.h"

#include "connect/odbc_access.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace connection_names {

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool Has(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

bool IsConnected(const std::shared_ptr<SqlConnection> &connection)
{
    return connection && connection->Connected();
}

// Template names written on Windows use "\".
QString LocalPath(const QString &name)
{
    return QString(name).replace(u'\\', u'/');
}

QString LowerExtension(const QString &name)
{
    const QString path = LocalPath(name);
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash ? path.mid(dot).toLower() : QString();
}

QString FirstKeyValue(const QString &text, const char *key, const char *otherKey)
{
    const QString value = ConnectionKeyValue(text, QString::fromLatin1(key));
    return value.isEmpty() ? ConnectionKeyValue(text, QString::fromLatin1(otherKey)) : value;
}

// A value is read up to its ";": a string's last value needs one too.
QString Terminated(const QString &text)
{
    return text.isEmpty() || text.endsWith(u';') || text.endsWith(u'"') ? text : text + u';';
}

QString WithoutEnclosingQuotes(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'\'' || value.front() == u'"') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The connection string without any password key and its value.
QString WithoutPasswordKeys(QString text)
{
    for (const char *key : {"Jet OLEDB:Database Password", "PASSWORD", "PWD"})
        while (RemoveConnectionKey(QString::fromLatin1(key), text)) {
        }
    return text;
}

// Engines and drivers may echo the connection string in their messages; the
// prompts and errors of the connection step never show a password.
QString WithoutPasswords(const QString &message)
{
    static const QRegularExpression passwordValue(
        QStringLiteral(R"(\b(password|pwd)(\s*=\s*)[^;"]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return QString(message).replace(passwordValue, QStringLiteral("\\1\\2***"));
}

// The connection string of a data link file: the first line of its "[oledb]"
// section that is no comment.
QString DataLinkString(const QString &fileName)
{
    // Data link files are a few lines; anything larger is no such file.
    constexpr qint64 sizeLimit = 64 * 1024;
    QFile file(LocalPath(fileName));
    if (!file.open(QIODevice::ReadOnly) || file.size() > sizeLimit)
        throw ConnectError(QStringLiteral("The data link file cannot be read: ") + fileName);
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder(bytes);
    bool inSection = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inSection = Same(line, QStringLiteral("[oledb]"));
        else if (inSection && !line.isEmpty() && !line.startsWith(u';'))
            return line;
    }
    throw ConnectError(QStringLiteral("The data link file holds no connection string: ") +
                       fileName);
}

// A string whose first part holds no "=" names a data source, as ADO reads it.
QString AsAdoString(const QString &connectionString)
{
    if (connectionString.isEmpty() || connectionString.section(u';', 0, 0).contains(u'='))
        return connectionString;
    return Terminated(QStringLiteral("DSN=") + connectionString);
}

QString Unbraced(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2);
    return text;
}

// The Driver= value; a braced one runs to its "}", as the names of the
// desktop drivers hold a ";" of their own.
QString DriverKeyValue(const QString &connectionString)
{
    static const QRegularExpression bracedDriver(
        QStringLiteral(R"((?:^|[;"\s])Driver\s*=\s*\{([^}]*)\})"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch braced = bracedDriver.match(connectionString);
    if (braced.hasMatch())
        return braced.captured(1).trimmed();
    return Unbraced(ConnectionKeyValue(connectionString, QStringLiteral("Driver=")));
}

// The ODBC driver of a data source string, else the Driver= value, else the
// provider text.
QString ConnectionDriverName(const QString &text)
{
    const QString connectionString = AsAdoString(text);
    if (Has(connectionString, QStringLiteral("DSN=")))
        return OdbcAccess::Instance().DataSourceDriver(
            ConnectionKeyValue(connectionString, QStringLiteral("DSN=")));
    const QString driver = DriverKeyValue(connectionString);
    return driver.isEmpty() ? Unbraced(ConnectionProviderText(connectionString)) : driver;
}

TDBDrv ConnectionDriverKind(const SqlConnection *connection, const QString &connectionString)
{
    TDBDrv kind = DriverKindFromName(ConnectionDriverName(connectionString));
    if (kind == ddNoMatter)
        kind = DriverKindFromName(ConnectionProviderText(connectionString));
    if (kind == ddNoMatter && connection)
        kind = connection->Settings().Kind;
    return kind;
}

TDBDrv FileKind(const QString &fileName)
{
    const TDBDrv kind = FileKindFromExtension(LocalPath(fileName));
    if (kind != ddUnknown)
        return kind;
    return IsSQLiteFile(LocalPath(fileName)) ? ddSQLite : ddNoMatter;
}

TDBDrv InterBaseKind(const QString &fileName)
{
    return LowerExtension(fileName) == QLatin1String(".fdb") ? ddFB : ddIB;
}

bool IsKnownKind(TDBDrv kind)
{
    return kind != ddNoMatter && kind != ddUnknown;
}

// Whether Word occurs in Text with no letter or digit on either side.
bool ContainsWholeWord(const QString &text, const QString &word)
{
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool startOk = at == 0 || !text[at - 1].isLetterOrNumber();
        const bool endOk = end >= text.size() || !text[end].isLetterOrNumber();
        if (startOk && endOk)
            return true;
    }
    return false;
}

QString LotusWord(const QString &hint)
{
    for (const char *word : {"wk1", "wk3", "wk4", "wj2", "wj3"})
        if (hint.contains(QLatin1String(word)))
            return QString::fromLatin1(word);
    return QString();
}

bool DriverFitsHint(const QString &driver, const QString &hint, TDBDrv entryKind,
                    TDBDrv requestedKind, const QString &databaseName)
{
    if (Same(driver, hint) || entryKind == requestedKind)
        return true;
    if (hint.isEmpty())
        return QFileInfo::exists(LocalPath(databaseName));
    const QString d = driver.toLower();
    const QString h = hint.toLower();
    if (h.startsWith(u'.') && ContainsWholeWord(d, h))
        return true;
    struct Family
    {
        const char *extension, *prefix, *word;
    };
    static const Family families[] = {
        {".db", "paradox", "paradox"}, {".dbf", "dbase", "dbase"}, {".txt", "text", "text"}};
    for (const Family &f : families)
        if ((h == QLatin1String(f.extension) || h.startsWith(QLatin1String(f.prefix))) &&
            d.contains(QLatin1String(f.word)))
            return true;
    const QString lotus = LotusWord(h);
    return !lotus.isEmpty() && d.startsWith(QLatin1String("lotus")) && d.indexOf(lotus, 5) >= 0;
}

} // namespace connection_names
