#include "connect/desktop_table.h"

#include <QDir>

QString BareTableName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && ((name.front() == u'[' && name.back() == u']') ||
                             (name.front() == u'`' && name.back() == u'`') ||
                             (name.front() == u'"' && name.back() == u'"')))
        name = name.mid(1, name.size() - 2);
    name.replace(u'\\', u'/');
    return name.mid(name.lastIndexOf(u'/') + 1);
}

QString FindFileInFolder(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QString FindTableFile(const QString &folder, const QString &tableName,
                      const QStringList &extensions)
{
    const QString name = BareTableName(tableName);
    if (name.isEmpty())
        return QString();
    QStringList candidates{name};
    const qsizetype hash = name.lastIndexOf(u'#');
    if (hash > 0)
        candidates << name.left(hash) + u'.' + name.mid(hash + 1);
    for (const QString &extension : extensions)
        candidates << name + extension;
    // Only files of the format's extensions are its tables: a memo file or
    // a file of another format never reads as one.
    auto ofFormat = [&extensions](const QString &file) {
        for (const QString &extension : extensions)
            if (file.endsWith(extension, Qt::CaseInsensitive))
                return true;
        return false;
    };
    for (const QString &candidate : candidates) {
        const QString found = FindFileInFolder(folder, candidate);
        if (!found.isEmpty() && ofFormat(found))
            return found;
    }
    return QString();
}

QStringList FolderTableNames(const QString &folder, const QStringList &extensions)
{
    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &entry : entries) {
        const qsizetype dot = entry.lastIndexOf(u'.');
        if (dot <= 0)
            continue;
        for (const QString &extension : extensions)
            if (entry.mid(dot).compare(extension, Qt::CaseInsensitive) == 0)
                names << entry.left(dot) + u'#' + entry.mid(dot + 1);
    }
    return names;
}
