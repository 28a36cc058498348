#include "shell/connection_step.h"

#include "model/trozedazi.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "ui/connection_dialogs.h"
#include "ui/login_frm.h"
#include "ui/param_frm.h"
#include "ui/ui_string.h"

#include <QPointer>
#include <QWidget>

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
