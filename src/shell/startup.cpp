#include "shell/startup.h"

#include "connect/report_connection.h"
#include "platform/codepage.h"
#include "platform/deferred_libraries.h"
#include "platform/errors.h"
#include "print/print_errors.h"
#include "shell/command_line.h"
#include "shell/language.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "shell/resource_paths.h"
#include "shell/session_actions.h"
#include "shell/settings.h"
#include "ui/headless.h"
#include "ui/prompt.h"

#include <QGuiApplication>
#include <atomic>
#include <thread>

namespace {

// The vendor's key under which the per-user settings live.
const QString VendorKey = QStringLiteral("Folioscope");

void EstablishApplicationIdentity()
{
    QCoreApplication::setOrganizationName(VendorKey);
    QCoreApplication::setApplicationName(ApplicationTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(FSC_PROGRAM_VERSION));
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(ApplicationTitle);
}

// Runs the command line as the window's posted message would, and turns an
// error that escapes the opening step into an error box and a failed run.
void ProcessCommandLine(const QStringList &arguments, ProcessState &state,
                        ReportSessionActions &session)
{
    try {
        ProcessParams(arguments, state, session);
    } catch (const PrintCancelled &) {
        // The user cancelled the printer choice: the run ends without a message.
        state.RunFailed = true;
        return;
    } catch (const FscError &error) {
        state.RunFailed = true;
        ShowErrorBox(error.message());
        return;
    } catch (const std::exception &error) {
        state.RunFailed = true;
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
        return;
    }
    // The unattended actions clear the requests when they run, so a request
    // still standing means opening was refused or cancelled before the work.
    const TCommandLineOptions &options = state.CommandLineOptions;
    if (options.PrintRequested || options.ExportRequested)
        state.RunFailed = true;
}

} // namespace

QString SettingsRootKey(const QString &programVersion)
{
    bool ok = false;
    const int major = programVersion.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return QStringLiteral("Software/%1/%2/%3").arg(VendorKey, ApplicationTitle).arg(ok ? major : 0);
}

bool CheckEngineVersion(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0].isEmpty())
        return false;
    return std::all_of(parts.begin() + 1, parts.end(),
                       [](const QString &part) { return part.size() == 1; });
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

namespace {

// The window loads the language pack when it is made; without a window the
// run's messages need the pack's texts all the same.
void LoadHeadlessLanguage(const ProcessState &state)
{
    if (LanguagePackLoaded())
        return;
    int index = ReadLanguageIndex(SettingsStore(state.SettingsRoot));
    LoadLanguagePack(true, index, LanguageEnvironment{ProgramResourceFolder(), true});
}

// Every formatting run asks CUPS for the printer's page, and loading libcups
// with all it brings takes longer than formatting a small report: a thread of
// its own loads it while the fonts, the template and the data are read. Once
// per process, and only when the command line names a file.
class CupsLibraryPreload
{
public:
    explicit CupsLibraryPreload(const QStringList &arguments)
    {
        static std::atomic_flag started;
        if (arguments.size() > 1 && !started.test_and_set())
            m_thread = std::jthread([] {
                // A failure to load shows where the library is first called.
                try {
                    OpenCupsLibrary();
                } catch (...) {
                }
            });
    }

private:
    std::jthread m_thread;
};

} // namespace

int RunCommandLine(const QStringList &arguments, ReportSessionActions &session,
                   const StartupHooks &hooks)
{
    const CupsLibraryPreload preload(arguments);
    EstablishApplicationIdentity();
    ProcessState &state = Process();
    state.Reset();
    state.Arguments = arguments;
    state.SettingsRoot = SettingsRootKey(QCoreApplication::applicationVersion());
    SetCodePageSetting(ReadCodePageSetting(SettingsStore(state.SettingsRoot)));

    if (!CheckEngineVersion(EngineVersionText)) {
        ShowErrorBox(KzrText::InvalidEngineVersion.arg(EngineVersionText));
        return 1;
    }
    state.BDEAvailable = BDEAvailable();
    if (hooks.ReadLanguageIndex)
        hooks.ReadLanguageIndex();

    const bool headless = IsHeadless();
    state.MinimizedRun = HasMinimizeSwitch(arguments);
    if (!headless)
        session.CreateMainWindow(state.MinimizedRun);
    else
        LoadHeadlessLanguage(state);
    if (arguments.size() > 1)
        ProcessCommandLine(arguments, state, session);
    if (!headless && !state.ClosingAfterRun)
        session.RunMainWindow();
    return state.RunFailed ? 1 : 0;
}

int RunCommandLine(const QStringList &arguments)
{
    const CupsLibraryPreload preload(arguments);
    HeadlessSessionActions session(Process());
    return RunCommandLine(arguments, session);
}
