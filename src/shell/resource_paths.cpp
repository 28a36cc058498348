#include "shell/resource_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramResourceFolder()
{
    const QString overridden = qEnvironmentVariable("FOLIOSCOPE_RESOURCE_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    const QString own = QCoreApplication::applicationDirPath();
    const QString shared = QDir::cleanPath(own + QStringLiteral("/../share/folioscope"));
    if (!QFileInfo::exists(own + QStringLiteral("/english.lng")) &&
        QFileInfo::exists(shared + QStringLiteral("/english.lng")))
        return shared;
    return own;
}

QString HelpFolder()
{
    return ProgramResourceFolder() + QStringLiteral("/help");
}
