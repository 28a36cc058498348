/*
 * Each call resolves the folder again, with no caching; the help folder and the listing template
 * are built on it, so an override moves them too.
 */
#include "shell/resource_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef FSC_RESOURCE_DIR_FROM_BINDIR
#define FSC_RESOURCE_DIR_FROM_BINDIR "../share/folioscope"
#endif

QString ProgramResourceFolder()
{
    const QString overridden = qEnvironmentVariable("FOLIOSCOPE_RESOURCE_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(own + QStringLiteral("/english.lng")))
        return own;
    // A program in "/opt/fsc/bin" gives "/opt/fsc/share/folioscope" once cleanPath removes the
    // "..".
    return QDir::cleanPath(own + QLatin1Char('/') + QStringLiteral(FSC_RESOURCE_DIR_FROM_BINDIR));
}

QString HelpFolder()
{
    return ProgramResourceFolder() + QStringLiteral("/help");
}

QString PrintFolderListTemplate()
{
    return ProgramResourceFolder() + QStringLiteral("/PrintFolderList.dtt");
}
