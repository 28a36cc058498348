#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The long options that every GNU program answers, beside the slash switches:
// "--help" and "--version" anywhere on the command line print their text to
// standard output and end the run with exit code 0 before anything is opened.
// Returns the exit code when one of them was given.
std::optional<int> RunGnuOption(const QStringList &arguments);

// What --help and --version print.
QString UsageText();
QString VersionText();
