#include "shell/startup.h"

#include "platform/errors.h"
#include "shell/command_line.h"
#include "shell/process_state.h"
#include "shell/session_actions.h"
#include "ui/headless.h"
#include "ui/prompt.h"

#include <QGuiApplication>

namespace {

// The vendor's key under which the per-user settings live.
const QString VendorKey = QStringLiteral("Folioscope");

void EstablishApplicationIdentity()
{
    QCoreApplication::setOrganizationName(VendorKey);
    QCoreApplication::setApplicationName(ApplicationTitle);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(ApplicationTitle);
}

// Runs the command line as the window's posted message would, and turns an
// error that escapes the opening step into an error box and a failed run.
void ProcessCommandLine(const QStringList &arguments, ProcessState &state,
                        ReportSessionActions &session)
{
    const TCommandLineOptions &options = state.CommandLineOptions;
    try {
        ProcessParams(arguments, state, session);
    } catch (const std::exception &error) {
        state.RunFailed = true;
        ShowErrorBox(QString::fromStdString(error.what()));
        return;
    }
    // A print or export that was asked for but never finished, because opening
    // was refused or cancelled, leaves the run unfinished.
    const bool requested = options.PrintRequested || options.ExportRequested;
    if (requested && !state.UnattendedActionsDone)
        state.RunFailed = true;
}

} // namespace

bool CheckEngineVersion(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0].isEmpty())
        return false;
    return std::all_of(parts.begin() + 1, parts.end(),
                       [](const QString &part) { return part.size() == 1; });
}

bool ProbeBDEAvailable()
{
    return false;
}

bool HasMinimizeSwitch(const QStringList &arguments)
{
    if (arguments.size() < 3)
        return false;
    return std::any_of(arguments.begin() + 1, arguments.end(), [](const QString &argument) {
        return argument.size() > 1 &&
               (argument.front() == QLatin1Char('-') || argument.front() == QLatin1Char('/')) &&
               argument.mid(1).toLower() == QLatin1String("minimize");
    });
}

int RunCommandLine(const QStringList &arguments, ReportSessionActions &session,
                   const StartupHooks &hooks)
{
    EstablishApplicationIdentity();
    ProcessState &state = Process();
    state.Reset();
    state.Arguments = arguments;

    if (!CheckEngineVersion(EngineVersionText)) {
        ShowErrorBox(KzrText::InvalidEngineVersion.arg(EngineVersionText));
        return 1;
    }
    state.BDEAvailable = ProbeBDEAvailable();
    if (hooks.ReadLanguageIndex)
        hooks.ReadLanguageIndex();

    const bool headless = IsHeadless();
    state.MinimizedRun = HasMinimizeSwitch(arguments);
    if (!headless)
        session.CreateMainWindow(state.MinimizedRun);
    if (arguments.size() > 1)
        ProcessCommandLine(arguments, state, session);
    if (!headless && !state.ClosingAfterRun)
        session.RunMainWindow();
    return state.RunFailed ? 1 : 0;
}

int RunCommandLine(const QStringList &arguments)
{
    DefaultSessionActions session(Process());
    return RunCommandLine(arguments, session);
}
