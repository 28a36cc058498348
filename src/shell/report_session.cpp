/*
 * Takes one report through opening and formatting, for both the preview window and the headless
 * command-line run. ReportSession loads either a static .stt file or a template and applies the
 * command-line logon values. It then checks warnings and formats the pages, reporting page
 * numbers, elapsed time and progress through optional hooks set by its owner.
 * HeadlessSessionActions owns a report, its session and a PrintActions, and wires the session
 * hooks to the unattended actions and the print page options. It can also run an export alongside
 * the formatting. Besides the report, the shared state the session reads and writes lives in
 * ProcessState, notably KeepRunning and UnattendedRun.
 */
#include "shell/report_session.h"

#include "export/export_driver.h"
#include "export/export_while_formatting.h"
#include "layout/reportstore.h"
#include "layout/staticheader.h"
#include "model/enums.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "print/print_actions.h"
#include "print/print_errors.h"
#include "print/print_job.h"
#include "print/printer.h"
#include "shell/connection_step.h"
#include "shell/process_state.h"
#include "shell/send_by_mail.h"
#include "shell/unattended.h"
#include "templates/templatereader.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>

namespace {

bool IsStaticFileName(const QString &fileName)
{
    // Only the suffix counts, in any case: "a.STT" is static, while "a.stt.bak" is not.
    return QFileInfo(fileName).suffix().compare(QLatin1String("stt"), Qt::CaseInsensitive) == 0;
}

// The database name of /changedb=: the first argument that asks for one.
QString ChangedDatabaseName(const QStringList &arguments)
{
    // The search starts at index 1, skipping the program file. A match needs a leading '-' or '/',
    // then "changedb=" in any case, then at least one more character; "/ChangeDB=sales" gives
    // "sales", while a bare "/changedb=" is skipped.
    const QLatin1String key("changedb=");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.size() > key.size() &&
            (argument.front() == QLatin1Char('-') || argument.front() == QLatin1Char('/')) &&
            argument.mid(1, key.size()).compare(key, Qt::CaseInsensitive) == 0)
            return argument.mid(1 + key.size());
    }
    return QString();
}

QString ExportFailureText(const QString &message)
{
    // The two UI strings head the message. If both are empty, the error message is returned alone.
    QString heading = UIString(27);
    const QString detail = UIString(22);
    if (heading.isEmpty() && detail.isEmpty())
        return message;
    return heading + QStringLiteral("\r\n") + detail + QStringLiteral("\r\n\r\n") + message;
}

QString ReplacedCharactersText(const EncodingOutcome &outcome, const QString &fileName)
{
    return QStringLiteral("%1: %2 characters have no place in the code page %3 and were "
                          "written as \"?\".")
        .arg(QFileInfo(fileName).fileName())
        .arg(outcome.ReplacedCharacters)
        .arg(outcome.CodePage);
}

// Headless, one line per problem on standard error; in the window, one
// warning box.
void ShowTemplateProblems(const QString &fileName, const std::vector<TemplateProblem> &problems)
{
    QStringList lines;
    for (const TemplateProblem &problem : problems)
        lines << TemplateProblemText(fileName, problem);
    ShowWarningBox(lines.join(QLatin1Char('\n')));
}

} // namespace

ReportSession::ReportSession(TROZedazi &report, ProcessState &state)
    : m_report(report), m_state(state)
{
    // The report calls back after each page and during record reading. The destructor clears both
    // callbacks, since they capture this.
    m_report.OnAfterFormatPage = [this](TROZedazi &, int PageCount, bool &NeedAbort) {
        AfterFormatPage(PageCount, NeedAbort);
    };
    m_report.OnFormatProgress = [this](TROZedazi &, int RecCount) { FormatProgress(RecCount); };
}

ReportSession::~ReportSession()
{
    m_report.OnAfterFormatPage = nullptr;
    m_report.OnFormatProgress = nullptr;
    // Pages still loaded for preview are unloaded when the session ends.
    if (m_report.InPreview)
        m_report.Unload();
}

bool ReportSession::LoadAndFormatReport()
{
    // The file's suffix alone chooses the loader.
    const bool opened =
        IsStaticFileName(m_state.CurrentFileName) ? LoadStaticFile() : LoadTemplateFile();
    if (!opened)
        return false;
    // Page options are applied between loading and formatting, so the layout uses the printer and
    // paper chosen for this run; the captions then name that printer.
    if (m_hooks.ApplyPageOptions)
        m_hooks.ApplyPageOptions();
    if (m_hooks.ShowPrintCaptions)
        m_hooks.ShowPrintCaptions();
    return FormatReport();
}

bool ReportSession::LoadTemplateFile()
{
    // The database and data-set names are cleared before loading, so nothing from the previous
    // report carries over.
    m_report.Clear();
    m_report.SetDBName(QString());
    m_report.SetDSName(QString());
    // A block the loader could not read leaves out only that block: the
    // report opens with the rest, and the user is told what was left out.
    QStringList errors;
    std::vector<TemplateProblem> problems;
    m_report.LoadTemplate(m_state.CurrentFileName, errors, problems);
    if (!problems.empty())
        ShowTemplateProblems(m_state.CurrentFileName, problems);

    QString userName;
    QString password;
    QString database;
    // Logon values and /changedb= apply only to an unattended run. An empty value leaves the
    // template's own setting in place.
    if (m_state.UnattendedRun) {
        userName = m_state.CommandLineOptions.UserName;
        password = m_state.CommandLineOptions.Password;
        database = ChangedDatabaseName(m_state.Arguments);
    }
    if (!database.isEmpty())
        m_report.SetDBName(database);
    if (!userName.isEmpty())
        m_report.SetDBUserName(userName);
    if (!password.isEmpty())
        m_report.SetDBPassword(password);
    m_report.SetModified(false);

    const TKZDataSourceType kind = m_report.DataSourceType();
    // Only data sources that are not list kinds need a record set opened through the hook. With no
    // hook installed this raises FscError, and a false result from the hook stops the opening.
    if (!IsListKind(kind)) {
        if (!m_hooks.OpenReportRecordSet)
            throw FscError(QStringLiteral("Database data sources are not available yet."));
        if (!m_hooks.OpenReportRecordSet(m_report))
            return false;
    }
    return CheckWarnings();
}

bool ReportSession::LoadStaticFile()
{
    m_report.Clear();
    m_report.SetDBName(QString());
    m_report.SetDSName(QString());
    m_report.HeaderFromFile(m_state.CurrentFileName);
    // A static file without a password opens at once. Otherwise the command-line password is tried
    // in an unattended run, then the hook's prompt; when both fail, the run stops being unattended
    // and opening fails.
    if (m_report.StaticPassword.isEmpty())
        return true;
    if (m_state.UnattendedRun &&
        StaticPasswordMatches(m_report.StaticPassword, m_state.CommandLineOptions.StaticPassword))
        return true;
    if (m_hooks.AskStaticPassword && m_hooks.AskStaticPassword(m_report.StaticPassword))
        return true;
    m_state.UnattendedRun = false;
    return false;
}

bool ReportSession::CheckWarnings()
{
    WarningList.clear();
    m_report.GetWarnings(WarningList);
    // With no warnings, or with ShowWarnings off, opening goes on. Otherwise the warnings dialog
    // decides, and without that hook opening fails.
    if (WarningList.isEmpty() || !ShowWarnings)
        return true;
    return m_hooks.ShowWarningsDialog && m_hooks.ShowWarningsDialog(WarningList);
}

bool ReportSession::FormatReport()
{
    // Every run starts on page 1 with a fresh timer and KeepRunning set, so an Esc from an earlier
    // run does not stop this one.
    CurPage = 1;
    m_prepareTime.start();
    Formatting = true;
    m_state.KeepRunning = true;
    ProgressValue = 0;
    PrevProgress = 0;
    bool formatted = false;
    // On an exception, Formatting and ProgressValue are reset before the exception passes on.
    try {
        formatted = m_report.FormatPages(ZoomFactor, nullptr, nullptr, nullptr);
        if (m_hooks.ShowPageNumber)
            m_hooks.ShowPageNumber(CurPage, m_report.PageCount);
    } catch (...) {
        Formatting = false;
        ProgressValue = 0;
        throw;
    }
    Formatting = false;
    ProgressValue = 0;
    // A stopped run leaves a store without page index: nothing may read it.
    if (!formatted || !m_state.KeepRunning) {
        // Both a false result and a cleared KeepRunning discard the pages and end the unattended
        // run.
        CloseReport(true);
        m_state.UnattendedRun = false;
        return false;
    }
    m_state.KeepRunning = false;
    // Expression warnings join WarningList before AfterFormatting runs, so the unattended actions
    // started there see them.
    TellExpressionWarnings();
    ElapsedText = ElapsedTimeText(m_prepareTime.elapsed());
    if (m_hooks.ShowElapsedTime)
        m_hooks.ShowElapsedTime(ElapsedText);
    if (m_hooks.AfterFormatting)
        m_hooks.AfterFormatting();
    return true;
}

void ReportSession::TellExpressionWarnings()
{
    // They count with the report's own warnings; an unattended run also writes
    // them where whoever started it will look.
    const QString file = QFileInfo(m_state.CurrentFileName).fileName();
    // Each line goes into WarningList. On stderr, each line is prefixed with the file's name only,
    // not its path.
    for (const QString &line : m_report.ExprWarnings.Lines()) {
        WarningList.append(line);
        if (m_state.UnattendedRun)
            std::fputs(qUtf8Printable(file + QStringLiteral(": ") + line + u'\n'), stderr);
    }
}

void ReportSession::CloseReport(bool NeedUnload)
{
    WarningList.clear();
    if (m_report.InPreview && NeedUnload)
        m_report.Unload();
}

void ReportSession::AfterFormatPage(int PageCount, bool &NeedAbort)
{
    // Called by the report after each page. It shows progress, lets the event loop run so an Esc
    // can take effect, then turns a cleared KeepRunning into NeedAbort.
    if (m_hooks.ShowPageNumber)
        m_hooks.ShowPageNumber(CurPage, PageCount);
    if (m_hooks.ShowElapsedTime)
        m_hooks.ShowElapsedTime(ElapsedTimeText(m_prepareTime.elapsed()));
    if (m_hooks.ProcessEvents)
        m_hooks.ProcessEvents();
    NeedAbort = !m_state.KeepRunning;
}

void ReportSession::FormatProgress(int RecCount)
{
    // Nobody to show it to: asking would have the record count worked out.
    if (!m_hooks.ShowProgress || m_report.RecordCount <= 0)
        return;
    // Example: 250 of 1000 records gives 25.0, stored as 25. The value is clamped to the uint16_t
    // range, and a value equal to the last one shown is not sent again.
    const double percent = static_cast<double>(RecCount) / m_report.RecordCount * 100.0;
    ProgressValue = static_cast<uint16_t>(std::clamp(RoundHalfEven(percent), 0, 65535));
    if (ProgressValue == PrevProgress)
        return;
    PrevProgress = ProgressValue;
    if (m_hooks.ShowProgress)
        m_hooks.ShowProgress(ProgressValue);
}

QString ReportSession::ElapsedTimeText(int64_t milliseconds)
{
    // Seconds are rounded half to even: 3725400 ms gives 3725 s, shown as "1:02:05", with the
    // hours unpadded.
    const int64_t seconds = RoundHalfEven(static_cast<double>(milliseconds) / 1000.0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ExportReportFile(TROZedazi &report, const QString &FileName, int ExpType,
                      const ExportOptions &Options, ExportWhileFormatting *alongside)
{
    EncodingOutcome outcome;
    try {
        // With an export running alongside the formatting, Finish completes that export; otherwise
        // the finished report is exported now. An FscError is rethrown with the failure headings
        // in front.
        outcome = alongside ? alongside->Finish(report)
                            : ExportToFile(report, FileName, ExpType, Options);
    } catch (const FscError &error) {
        throw FscError(ExportFailureText(error.message()));
    }
    // The export stands; the user learns once what the forced page could not hold.
    if (outcome.ReplacedCharacters > 0)
        ShowWarningBox(ReplacedCharactersText(outcome, FileName));
}

HeadlessSessionActions::HeadlessSessionActions(ProcessState &state)
    : m_state(state), m_report(std::make_unique<TROZedazi>()),
      m_session(std::make_unique<ReportSession>(*m_report, state))
{
    Printer();
    // Nobody can choose another printer: a missing one fails the run, naming it.
    m_print = std::make_unique<PrintActions>(
        *m_report, state, [](const QString &wanted) -> std::optional<int> {
            // Any request for a printer that is not installed ends in PrintError.
            throw PrintError(PrintActions::PrinterNotInstalledText(wanted));
        });
    // After formatting, the unattended actions run with this object as their actions.
    m_session->SessionHooks().AfterFormatting = [this] { RunUnattendedActions(m_state, *this); };
    m_session->SessionHooks().ApplyPageOptions = [this] { m_print->ApplyPageOptions(); };
    InstallConnectionStep(*m_session, m_state);
}

HeadlessSessionActions::~HeadlessSessionActions() = default;

void HeadlessSessionActions::LoadAndFormatReport()
{
    // The export runs within the formatting's end, and whatever way the
    // formatting ends, an export not finished by then leaves no file.
    m_alongside = ExportAlongside();
    m_report->OnBeforePreview = [this](TROZedazi &report, bool &) {
        // No window draws pages while they are formatted: the page file is
        // written on another core.
        if (PageStore *store = StoreOf(report))
            store->WriteInBackground();
        if (m_alongside)
            m_alongside->Attach(report);
    };
    auto detach = qScopeGuard([this] {
        m_report->OnBeforePreview = nullptr;
        m_alongside.reset();
    });
    try {
        m_session->LoadAndFormatReport();
    } catch (...) {
        m_session->CloseReport(true);
        throw;
    }
}

std::unique_ptr<ExportWhileFormatting> HeadlessSessionActions::ExportAlongside() const
{
    const TCommandLineOptions &o = m_state.CommandLineOptions;
    // An export alongside formatting is made only in an unattended run that exports without
    // printing, and only for a kind ExportWhileFormatting accepts. In every other case the export
    // runs over the finished report.
    if (!m_state.UnattendedRun || !o.ExportRequested || o.PrintRequested)
        return nullptr;
    const int kind = ExportKindFor(o.ExportFormat, o.ExportFileName);
    if (!ExportWhileFormatting::Suits(kind))
        return nullptr;
    return std::make_unique<ExportWhileFormatting>(o.ExportFileName, kind, o.Export);
}

int HeadlessSessionActions::ReportPageCount() const
{
    return m_report->PageCount;
}

void HeadlessSessionActions::ApplyPrinterOptions()
{
    m_print->ApplyPrinterOptions();
}

void HeadlessSessionActions::PrintReport(const QString &aPages, int aCopies, bool aCollate,
                                         bool aStretchPrint)
{
    PrintJobHooks hooks;
    // Headless printing has no progress display, so only the KeepRunning check is hooked.
    hooks.KeepRunning = [this] { return m_state.KeepRunning; };
    m_print->PrintReport(aPages, aCopies, aCollate, aStretchPrint, hooks);
}

void HeadlessSessionActions::ExportReport(const QString &FileName, int ExpType,
                                          const ExportOptions &Options)
{
    // The export made alongside is used only if it was made for this exact file, kind and options;
    // any other export runs over the finished report.
    ExportWhileFormatting *alongside =
        m_alongside && m_alongside->Matches(FileName, ExpType, Options) ? m_alongside.get()
                                                                        : nullptr;
    ExportReportFile(*m_report, FileName, ExpType, Options, alongside);
    // The mail is sent only after the file has been written, and only when the options ask for it.
    if (Options.ExportEmail)
        SendByMail(FileName);
}
