#include "shell/entry.h"

#include <QApplication>

int RunProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folioscope Viewer"));
    return 0;
}
