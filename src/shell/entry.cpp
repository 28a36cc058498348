#include "shell/entry.h"

#include "shell/gnu_options.h"
#include "shell/preview_frm.h"
#include "shell/startup.h"
#include "shell/thumbnail.h"
#include "ui/headless.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>

namespace {

// The arguments as typed: the application object removes the ones it knows.
QStringList ArgumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int RunProgram(int argc, char **argv)
{
    const QStringList arguments = ArgumentsOf(argc, argv);
    if (const auto exitCode = RunGnuOption(arguments))
        return *exitCode;
    if (IsThumbnailRequest(arguments))
        return RunThumbnailer(argc, argv, arguments);
    // Without a display the window system cannot start; draw off-screen instead.
    if (IsHeadless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (IsHeadless())
        return RunCommandLine(arguments);
    // Ties the windows to the desktop entry and its icon (taskbars, Wayland).
    // Only windows need it: looking the icon up loads the icon engines and
    // searches the icon themes.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.folioscope.Viewer"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.folioscope.Viewer")));
    return RunWindowedProgram(arguments);
}
