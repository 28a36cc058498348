/*
 * Helpers that create paths inside the temporary working folder. Touch first makes any parent
 * folders and then an empty file; MakeFolder makes the folder, and both return the full path.
 */
#include "shell_fakes.h"

#include <QFile>
#include <QFileInfo>

QString TemporaryWorkingFolder::Touch(const QString &name) const
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

QString TemporaryWorkingFolder::MakeFolder(const QString &name) const
{
    const QString path = Path(name);
    QDir().mkpath(path);
    return path;
}
