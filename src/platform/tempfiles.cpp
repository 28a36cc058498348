/*
 * Names and creates files in the temporary folder. Each name carries a random 128-bit GUID written
 * as upper-case hexadecimal.
 */
#include "platform/tempfiles.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {
constexpr int CreateAttempts = 100;

QString RandomHex()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}
} // namespace

QString TempFolder()
{
    // The first variable that names an existing folder wins. An empty value, or one naming no
    // folder, is passed over.
    for (const char *variable : {"TMPDIR", "TMP", "TEMP"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty() && QFileInfo(value).isDir())
            return QDir::cleanPath(value);
    }
    return QStringLiteral("/tmp");
}

QString NewPageStorePath()
{
    return TempFolder() + u'/' + QStringLiteral("RPT_") + RandomHex() + QStringLiteral(".tmp");
}

QString CreateUniqueTempFile(const QString &prefix, const QString &suffix)
{
    const QString folder = TempFolder();
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        const QString path = folder + u'/' + prefix + RandomHex() + suffix;
        QFile file(path);
        // NewOnly fails on an existing name or link, so nothing is reused.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // A failed open in a writable folder is tried again with a new random part, up to
        // CreateAttempts times. Once the folder is not writable, the loop stops and the error is
        // thrown.
        if (!QFileInfo(folder).isWritable())
            break;
    }
    throw FscError(QStringLiteral("Cannot create a temporary file in \"%1\".").arg(folder));
}
