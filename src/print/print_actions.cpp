/*
 * Carries out the printer steps of a report session: choosing the printer, passing duplex, paper
 * source and paper size on to the report, and running a print job. The command-line options in
 * ProcessState feed these steps only in an unattended run. Duplex, source and paper are cleared
 * once read, so they reach the report only once. ApplyPrinterOptions and ApplyPageOptions each
 * begin with SelectPrinter.
 */
#include "print/print_actions.h"

#include "model/trozedazi.h"
#include "print/print_errors.h"
#include "print/print_job.h"
#include "print/printer.h"
#include "shell/process_state.h"
#include "ui/ui_string.h"

namespace {

bool IsDefaultPrinterName(const QString &name)
{
    // A name equal to message 40072, or to "Default printer", ignoring case, leaves the index at
    // -1.
    const QString defaultName = UIString(40072);
    return (!defaultName.isEmpty() && name.compare(defaultName, Qt::CaseInsensitive) == 0) ||
           name.compare(QLatin1String("Default printer"), Qt::CaseInsensitive) == 0;
}

QString Formatted(QString pattern, const QString &value)
{
    // Every "%s" in the pattern is replaced by the value.
    return pattern.replace(QLatin1String("%s"), value);
}

} // namespace

PrintActions::PrintActions(TROZedazi &report, ProcessState &state, ChoosePrinter choosePrinter)
    : m_report(report), m_state(state), m_choosePrinter(std::move(choosePrinter))
{
}

QString PrintActions::PrinterNotInstalledText(const QString &name)
{
    QString text = Formatted(UIString(59), name);
    // An empty message falls back to built-in English text.
    if (text.isEmpty())
        text = QStringLiteral("The printer \"%1\" is not installed.").arg(name);
    const QString choose = UIString(60);
    return choose.isEmpty() ? text : text + QLatin1Char(' ') + choose;
}

QString PrintActions::NoPrinterText()
{
    const QString text = UIString(78);
    return text.isEmpty() ? QStringLiteral("No printer is installed.") : text;
}

void PrintActions::SelectPrinter()
{
    TCommandLineOptions &options = m_state.CommandLineOptions;
    // In an unattended run, a printer named on the command line is selected even when
    // m_report.SelectPrinter() returns false.
    const bool fromCommandLine = m_state.UnattendedRun && !options.PrinterName.isEmpty();
    if (!m_report.SelectPrinter() && !fromCommandLine) {
        if (!options.PrintRequested)
            options.PrinterName.clear();
        return;
    }
    const QString wanted =
        options.PrinterName.isEmpty() ? m_report.PrinterName() : options.PrinterName;
    TPrinter &printer = Printer();
    int index = -1;
    if (!IsDefaultPrinterName(wanted)) {
        const QStringList printers = printer.Printers();
        // An exact match is tried first, then a match that ignores case. An empty name matches
        // nothing and goes straight to the chooser.
        index = wanted.isEmpty() ? -1 : printers.indexOf(wanted, 0);
        for (qsizetype i = 0; i < printers.size() && index < 0 && !wanted.isEmpty(); ++i) {
            if (printers.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
                index = int(i);
        }
        if (index < 0) {
            const std::optional<int> chosen =
                m_choosePrinter ? m_choosePrinter(wanted) : std::optional<int>();
            // No chooser, or a cancelled choice, raises PrintCancelled.
            if (!chosen)
                throw PrintCancelled();
            index = *chosen;
        }
    }
    // Index -1 is always set again; any other index is set only when it differs from the current
    // one.
    if (index < 0 || printer.PrinterIndex() != index)
        printer.SetPrinterIndex(index);
    if (!options.PrintRequested)
        options.PrinterName.clear();
}

void PrintActions::ApplyPrinterOptions()
{
    SelectPrinter();
    TCommandLineOptions &options = m_state.CommandLineOptions;
    // Outside unattended runs, the command line's duplex and source are ignored, and a negative
    // duplex mode becomes 0. Both are cleared either way, so a later call passes 0 and an empty
    // source.
    const int duplex = m_state.UnattendedRun ? std::max(0, options.DuplexMode) : 0;
    const QString source = m_state.UnattendedRun ? options.PaperSourceName : QString();
    options.DuplexMode = 0;
    options.PaperSourceName.clear();
    m_report.ApplyPrinterSettings(duplex, source);
}

void PrintActions::ApplyPageOptions()
{
    SelectPrinter();
    TCommandLineOptions &options = m_state.CommandLineOptions;
    const QString paper = m_state.UnattendedRun ? options.PaperSizeName : QString();
    options.PaperSizeName.clear();
    m_report.ApplyPageSettings(paper);
}

QString PrintActions::PrintToFileName() const
{
    if (!m_state.UnattendedRun)
        return QString();
    const QLatin1String key("printtofile=");
    for (qsizetype i = 1; i < m_state.Arguments.size(); ++i) {
        const QString &argument = m_state.Arguments.at(i);
        // Arguments are checked from index 1 on for "-" or "/" followed by "printtofile=" in any
        // case. For example, "/PrintToFile= out.pdf " gives "out.pdf".
        if (argument.size() > 1 &&
            (argument.front() == QLatin1Char('-') || argument.front() == QLatin1Char('/')) &&
            argument.mid(1).toLower().startsWith(key))
            return argument.mid(1 + key.size()).trimmed();
    }
    return QString();
}

PrintJobResult PrintActions::PrintReport(const QString &aPages, int aCopies, bool aCollate,
                                         bool aStretchPrint, const PrintJobHooks &hooks,
                                         const QString &fileChosen)
{
    PrintRequest request;
    request.Pages = aPages;
    request.Copies = aCopies;
    request.Collate = aCollate;
    request.StretchPrint = aStretchPrint;
    request.FileName = fileChosen.isEmpty() ? PrintToFileName() : fileChosen;
    TPrinter &printer = Printer();
    // Printing into a file needs no installed printer.
    if (request.FileName.isEmpty() && !printer.PrinterInstalled())
        throw PrintError(NoPrinterText());
    // KeepRunning is true for the length of the job and is reset whether the job returns or
    // throws.
    m_state.KeepRunning = true;
    PrintJobResult result;
    try {
        result = RunPrintJob(m_report, printer, request, hooks);
    } catch (...) {
        m_state.KeepRunning = false;
        throw;
    }
    m_state.KeepRunning = false;
    return result;
}
