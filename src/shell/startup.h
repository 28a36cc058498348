#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ReportSessionActions;

// The engine's own version, checked at start.
inline const QString EngineVersionText = QStringLiteral("3.0.0.6");

// The application title; message boxes carry it as their caption.
inline const QString ApplicationTitle = QStringLiteral("Folioscope Viewer");

// The per-user settings live under "Software/", the vendor's key,
// "/Folioscope Viewer/" and the major number of the program's version (the
// decimal number before the first "."; 0 when there is none).
QString SettingsRootKey(const QString &programVersion);

// The engine's self-check: four dot-separated parts, the first not empty and
// each of the other three exactly one character.
bool CheckEngineVersion(const QString &version);

// /minimize counts only when the process has at least two arguments (argument
// 0, the program file, not counted): any of them that starts with "-" or "/"
// and continues with "minimize" in any case.
bool HasMinimizeSwitch(const QStringList &arguments);

// Start-up hooks that later work fills in.
struct StartupHooks
{
    // Reads the language index from the settings; nothing to read until the
    // settings and language packs exist.
    std::function<void()> ReadLanguageIndex;
};

// The program from start-up to the end of the command-line run, with the
// process's arguments (argument 0 is the program file). Needs the application
// object. Headless, the process ends when the command-line run is over; with a
// display the main window, when there is one, runs until it is closed.
// Returns the exit code: 1 when the run failed (a bad switch, a file that is
// not there or cannot be read, a failed or unfinished print or export), else 0.
int RunCommandLine(const QStringList &arguments, ReportSessionActions &session,
                   const StartupHooks &hooks = {});

// The same with the headless session of shell/report_session.h.
int RunCommandLine(const QStringList &arguments);
