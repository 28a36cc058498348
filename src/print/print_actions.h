#pragma once

#include <QString>
#include <functional>
#include <optional>

class TROZedazi;
struct ProcessState;
struct PrintJobHooks;
struct PrintJobResult;

// The printer steps of the report session and of the command line, shared by
// the window and headless runs. They act on the process's printer (Printer()).
class PrintActions
{
public:
    // Asks for another printer when the wanted one is not installed; returns
    // its index in the printer list, or nothing when the user cancelled.
    using ChoosePrinter = std::function<std::optional<int>(const QString &wantedName)>;

    PrintActions(TROZedazi &report, ProcessState &state, ChoosePrinter choosePrinter);

    // The report's (or the command line's) printer becomes the current one.
    // Cancel in the choice raises PrintCancelled.
    void SelectPrinter();
    // SelectPrinter, then duplex mode and paper source (the command line's
    // once, in an unattended run).
    void ApplyPrinterOptions();
    // SelectPrinter, then the paper size.
    void ApplyPageOptions();
    // Prints the formatted report on the current printer, or into the file of
    // /printtofile= in an unattended run. Without a printer and without a
    // file it fails with message 78. A file chosen in a print dialog takes
    // the place of the printer too.
    PrintJobResult PrintReport(const QString &aPages, int aCopies, bool aCollate,
                               bool aStretchPrint, const PrintJobHooks &hooks,
                               const QString &fileChosen = QString());

    // The file of /printtofile=, when an unattended run asks for one.
    QString PrintToFileName() const;

    // The text shown for a printer that is not installed: messages 59 and 60.
    static QString PrinterNotInstalledText(const QString &name);
    // The message for no printer at all (message 78).
    static QString NoPrinterText();

private:
    TROZedazi &m_report;
    ProcessState &m_state;
    ChoosePrinter m_choosePrinter;
};
