/*
 * Turns file and folder names written in templates into existing paths. The resolvers expand
 * placeholders and "\" separators, then ask FindExistingPath. It tries the path as given, then
 * rebuilds it one component at a time with case ignored. Relative names are tried against the
 * current folder first and the template's folder second, and anything unresolved comes back
 * unchanged.
 */
#include "data/path_resolution.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool Exists(const QString &path, bool wantFolder)
{
    const QFileInfo info(path);
    return wantFolder ? info.isDir() : info.isFile();
}

// The entry of Folder whose name equals Name without case; the exact name
// wins when it exists.
std::optional<QString> MatchComponent(const QString &folder, const QString &name)
{
    // The exact spelling is tried first, so a folder holding both "Data" and "data" gives the one
    // asked for.
    const QString direct = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    if (QFileInfo::exists(direct))
        return direct;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.endsWith(u'/') ? folder + entry : folder + u'/' + entry;
    return std::nullopt;
}

QString TemplateFolder(const QString &templateFileName)
{
    const QString trimmed = templateFileName.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString native = NativeSeparators(trimmed);
    const qsizetype slash = native.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    // "/r/t/a.kzr" gives "/r/t", "/a.kzr" gives "/", and a bare file name gives empty.
    return slash == 0 ? QStringLiteral("/") : native.left(slash);
}

QString ParentFolder(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(u'/');
    // "/a" gives "/", "a" gives empty.
    if (slash <= 0)
        return slash == 0 ? QStringLiteral("/") : QString();
    return folder.left(slash);
}

QString JoinPath(const QString &folder, const QString &rest)
{
    if (folder.isEmpty())
        return rest;
    return folder.endsWith(u'/') ? folder + rest : folder + u'/' + rest;
}

bool IsRelative(const QString &path)
{
    return !path.startsWith(u'/');
}

// The name with its placeholders replaced and its separators made native.
QString ExpandName(const QString &name, const QString &templateFolder)
{
    QString result = name;
    result.replace(QLatin1String("<CURRENT_DIR>"), QDir::currentPath(), Qt::CaseInsensitive);
    result.replace(QLatin1String("<TEMPLATE_DIR>"), templateFolder, Qt::CaseInsensitive);
    // A doubled backslash becomes one before backslashes turn into "/".
    result.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return NativeSeparators(result);
}

bool StartsWithParent(const QString &name)
{
    return name.startsWith(QLatin1String("..\\")) || name.startsWith(QLatin1String("../"));
}

} // namespace

QString NativeSeparators(const QString &name)
{
    QString result = name;
    return result.replace(u'\\', u'/');
}

std::optional<QString> FindExistingPath(const QString &path, bool wantFolder)
{
    if (path.isEmpty())
        return std::nullopt;
    if (Exists(path, wantFolder))
        return path;
    // Empty parts drop, so "a//b" walks as "a/b"; "." and ".." are appended as written, not
    // matched.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = path.startsWith(u'/') ? QStringLiteral("/") : QStringLiteral(".");
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            current = JoinPath(current, part);
            continue;
        }
        const std::optional<QString> next = MatchComponent(current, part);
        if (!next)
            return std::nullopt;
        current = *next;
    }
    // "Data/Report.TXT" with "data/report.txt" on disk walks to "./data/report.txt" and returns
    // "data/report.txt".
    if (!path.startsWith(u'/') && current.startsWith(QLatin1String("./")))
        current = current.mid(2);
    return Exists(current, wantFolder) ? std::optional<QString>(current) : std::nullopt;
}

QString ResolveFolderPath(const QString &name, const QString &templateFileName)
{
    QString folder = TemplateFolder(templateFileName);
    // Each leading "..\" or "../" cuts three characters and climbs one folder: template
    // "/r/t/x.kzr" with "..\..\d" gives "/d". With no template folder the name returns as given.
    if (StartsWithParent(name)) {
        if (folder.isEmpty())
            return name;
        QString rest = name;
        while (StartsWithParent(rest)) {
            rest = rest.mid(3);
            folder = ParentFolder(folder);
        }
        return FindExistingPath(JoinPath(folder, NativeSeparators(rest)), true).value_or(name);
    }
    const QString candidate = ExpandName(name, folder);
    // A relative candidate is tried first against the current folder, then against the template's
    // folder.
    if (const auto found = FindExistingPath(candidate, true))
        return *found;
    if (!folder.isEmpty() && IsRelative(candidate))
        if (const auto found = FindExistingPath(JoinPath(folder, candidate), true))
            return *found;
    return name;
}

QString ResolveFilePath(const QString &name, const QString &templateFileName)
{
    // A name that already is a file is returned before placeholders are expanded.
    if (QFileInfo(name).isFile())
        return name;
    const QString folder = TemplateFolder(templateFileName);
    const QString candidate = ExpandName(name, folder);
    if (const auto found = FindExistingPath(candidate, false))
        return *found;
    if (!folder.isEmpty() && IsRelative(candidate))
        if (const auto found = FindExistingPath(JoinPath(folder, candidate), false))
            return *found;
    return name;
}
