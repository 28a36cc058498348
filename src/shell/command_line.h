#pragma once

#include <QString>
#include <QStringList>

struct ProcessState;
class ReportSessionActions;

// What reading the arguments leaves besides the options it sets.
struct ReadArgumentsResult
{
    QStringList NamePieces;       // arguments that make up the file name, in order
    QStringList InvalidArguments; // offending arguments, each in double quotes
    bool PrintFolder = false;     // /printfolder
    bool PrinterSetup = false;    // /printersetup
};

// Reads arguments 1 to the last into state.CommandLineOptions and the window
// switches of state. The export options and the print and export requests
// start from their initial values; the other options keep what they hold, so
// that first-wins switches see earlier values.
ReadArgumentsResult ReadArguments(const QStringList &arguments, ProcessState &state);

// The file name pieces joined with one blank, as a full path against the current directory.
QString JoinNamePieces(const QStringList &pieces);

// Reads the command line, chooses the file and hands it to the opening step
// (LoadAndFormatReport), as a run started from the command line does. Problems
// with the command line are shown with ReportCommandLineError; errors of the
// opening step are passed on.
void ProcessParams(const QStringList &arguments, ProcessState &state,
                   ReportSessionActions &actions);

// Shows message 26 and, when text is not empty, a blank line and text in an
// error box, and marks the run as failed. A minimized run's window is restored first.
void ReportCommandLineError(const QString &text, ProcessState &state,
                            ReportSessionActions &actions);

// The switches in the order they are tried, as the table names them
// ("/print", "/pages="); the manual page and the completion list them all.
QStringList CommandLineSwitchNames();
