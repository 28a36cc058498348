#include "shell/connection_step.h"

#include "data/path_resolution.h"
#include "model/trozedazi.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "ui/connection_dialogs.h"
#include "ui/login_frm.h"
#include "ui/param_frm.h"
#include "ui/ui_string.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {

// A database file that the template names relative to its own folder is
// found there, wherever the program was started from. The report keeps the
// full name for this opening; it is not a change to the template.
void UseDatabaseBesideTemplate(TROZedazi &report)
{
    const QString name = report.DBName().trimmed();
    const QString resolved = ResolveFilePath(name, report.TemplateFileName);
    if (resolved == name || !QFileInfo(resolved).isFile())
        return;
    const bool modified = report.Modified();
    report.SetDBName(QFileInfo(resolved).absoluteFilePath());
    report.SetModified(modified);
}

} // namespace

void InstallConnectionStep(ReportSession &session, ProcessState &state, ConnectionHooks prompts)
{
    session.SessionHooks().OpenReportRecordSet = [&state, prompts](TROZedazi &report) {
        ConnectionHooks hooks = prompts;
        hooks.Arguments = state.UnattendedRun ? state.Arguments : QStringList();
        if (!hooks.LanguageText)
            hooks.LanguageText = [](int id) { return UIString(id); };
        // Read at each opening: the language may have changed since.
        if (hooks.ParamDialogCaption.isEmpty())
            hooks.ParamDialogCaption = UIString(20282);
        UseDatabaseBesideTemplate(report);
        if (!OpenReportRecordSet(report, hooks, ConnectionList()))
            return false;
        report.Dataset->Open();
        return true;
    };
}

ConnectionHooks WindowConnectionHooks(QWidget *parent)
{
    const QPointer<QWidget> owner(parent);
    ConnectionHooks hooks;
    hooks.LoginPrompt = [owner](const QString &error, const QString &dbName, QString &userName,
                                QString &password) {
        return AskDatabaseLogin(error, dbName, userName, password, owner);
    };
    hooks.ConnectionStringPrompt = [owner](const QString &error, QString &connectionString) {
        return AskConnectionString(error, connectionString, owner);
    };
    hooks.DataSourceChooser = [owner](int preselect, QString &entry, bool &jet) {
        return ChooseDataSource(preselect, entry, jet, owner);
    };
    hooks.Query.AskParameter = [owner](ParamPromptData &data) {
        return AskQueryParameter(data, owner);
    };
    hooks.Query.AskMacro = [owner](const QString &label) { return AskQueryMacro(label, owner); };
    return hooks;
}
