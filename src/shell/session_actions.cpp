#include "shell/session_actions.h"

#include "platform/errors.h"
#include "shell/process_state.h"
#include "shell/unattended.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString YesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// What the command line asked for, one item a line. Passwords are not shown.
QString CommandLineSummary(const ProcessState &state)
{
    const TCommandLineOptions &o = state.CommandLineOptions;
    QString text;
    QTextStream out(&text);
    out << "Report file: " << Quoted(state.CurrentFileName) << '\n';
    if (!o.UserName.isEmpty())
        out << "User name: " << Quoted(o.UserName) << '\n';
    if (!o.PrinterName.isEmpty())
        out << "Printer: " << Quoted(o.PrinterName) << '\n';
    if (o.PrintRequested) {
        // An empty page range is shown as "all"; any other value appears quoted as given.
        out << "Print: pages " << (o.Pages.isEmpty() ? QStringLiteral("all") : Quoted(o.Pages))
            << ", copies " << o.Copies << ", collate " << YesNo(o.Collate) << ", stretch "
            << YesNo(o.StretchPrint) << ", duplex mode " << o.DuplexMode << '\n';
    }
    if (o.ExportRequested) {
        out << "Export: " << Quoted(o.ExportFileName) << ", kind "
            << ExportKindFor(o.ExportFormat, o.ExportFileName) << ", pages "
            << o.Export.ExportPageStart << " to "
            << (o.Export.ExportPageEnd < 0 ? QStringLiteral("last")
                                           : QString::number(o.Export.ExportPageEnd))
            << '\n';
    }
    out << "Close when done: " << YesNo(o.CloseWhenDone) << '\n';
    return text;
}

} // namespace

void DefaultSessionActions::LoadAndFormatReport()
{
    QFile file(m_state.CurrentFileName);
    // The file is opened only as a check and is closed when file leaves scope; the error names the
    // quoted path and Qt's reason.
    if (!file.open(QIODevice::ReadOnly))
        throw FscError(QStringLiteral("Cannot read %1: %2")
                           .arg(Quoted(m_state.CurrentFileName), file.errorString()));
    std::fputs(CommandLineSummary(m_state).toLocal8Bit().constData(), stdout);
    // Flushed so that the summary is out before the unattended actions run.
    std::fflush(stdout);
    RunUnattendedActions(m_state, *this);
}

void DefaultSessionActions::PrintReport(const QString &, int, bool, bool)
{
    throw FscError(QStringLiteral("Printing is not available yet."));
}

void DefaultSessionActions::ExportReport(const QString &, int, const ExportOptions &)
{
    throw FscError(QStringLiteral("Export is not available yet."));
}
