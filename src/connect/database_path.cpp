#include "connect/database_path.h"

#include "connect/odbc_access.h"
#include "connect/sql_connection.h"
#include "data/path_resolution.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString PrefixOf(TDBInfoNameType type)
{
    switch (type) {
    case dntFile:
        return QStringLiteral("<FILE>");
    case dntFolder:
        return QStringLiteral("<FOLDER>");
    default:
        return QString();
    }
}

// Server names ("host:path", "host/port:path"), URIs and connection strings
// carry a ":" after the first two characters, or "=" and ";"; a drive
// letter's ":" does not count.
bool IsPlainPath(const QString &name)
{
    const qsizetype colon = name.indexOf(u':');
    return !name.isEmpty() && colon != 0 && colon <= 1 && !name.contains(u'=') &&
           !name.contains(u';');
}

bool HasExtension(const QString &name)
{
    const QString path = NativeSeparators(name);
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 && dot < path.size() - 1;
}

// Names that can only be meant as paths: with a separator, a file
// extension, or a placeholder of the template's path rules.
bool LooksLikePath(const QString &name)
{
    return name.contains(u'/') || name.contains(u'\\') || HasExtension(name) || name == u'.' ||
           name == QLatin1String("..") ||
           name.contains(QLatin1String("<CURRENT_DIR>"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("<TEMPLATE_DIR>"), Qt::CaseInsensitive);
}

QString Absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString ExpectedDatabasePath(const QString &name, const QString &templateFileName)
{
    QString path = NativeSeparators(name.trimmed());
    path.replace(QLatin1String("<CURRENT_DIR>"), QDir::currentPath(), Qt::CaseInsensitive);
    const QString templateFolder =
        templateFileName.trimmed().isEmpty()
            ? QString()
            : QFileInfo(NativeSeparators(templateFileName.trimmed())).absolutePath();
    path.replace(QLatin1String("<TEMPLATE_DIR>"), templateFolder, Qt::CaseInsensitive);
    if (QDir::isAbsolutePath(path) || templateFolder.isEmpty())
        return Absolute(path);
    return QDir::cleanPath(templateFolder + u'/' + path);
}

QString ResolveDatabaseName(const QString &dbName, const QString &templateFileName,
                            PrefixEngine engine)
{
    const PrefixedName prefixed = SplitNamePrefix(dbName.trimmed(), engine);
    const QString &name = prefixed.Name;
    const TDBInfoNameType type = prefixed.NameType;
    if (type == dntAlias || type == dntConString || !IsPlainPath(name))
        return dbName;
    const bool explicitPath = type == dntFile || type == dntFolder;
    if (!explicitPath && OdbcAccess::Instance().IsODBCDataSource(name))
        return dbName;
    // Beside the template first, so that the current folder never decides
    // which database a template reads; then the path rules of every other name.
    const QString expected = ExpectedDatabasePath(name, templateFileName);
    if (type != dntFolder) {
        const QString file =
            FindExistingPath(expected, false).value_or(ResolveFilePath(name, templateFileName));
        if (QFileInfo(file).isFile())
            return PrefixOf(type) + Absolute(file);
    }
    if (type != dntFile) {
        const QString folder =
            FindExistingPath(expected, true).value_or(ResolveFolderPath(name, templateFileName));
        if (QFileInfo(folder).isDir())
            return PrefixOf(type) + Absolute(folder);
    }
    // Text and dBASE names stand for their folder, which holds the tables.
    if (type != dntFolder && IsFolderFormatExtension(name) &&
        QFileInfo(QFileInfo(expected).absolutePath()).isDir())
        return PrefixOf(type) + expected;
    // A bare word that is nothing on disk may be an alias the engine knows.
    if (!explicitPath && !LooksLikePath(name))
        return dbName;
    if (type == dntFolder || (type != dntFile && !HasExtension(name)))
        throw ConnectError(QStringLiteral("Database folder does not exist: ") + expected);
    throw ConnectError(QStringLiteral("Database file does not exist: ") + expected);
}
