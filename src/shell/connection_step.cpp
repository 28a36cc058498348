#include "shell/connection_step.h"

#include "model/trozedazi.h"
#include "shell/process_state.h"
#include "shell/report_session.h"
#include "ui/ui_string.h"

void InstallConnectionStep(ReportSession &session, ProcessState &state, ConnectionHooks prompts)
{
    session.SessionHooks().OpenReportRecordSet = [&state, prompts](TROZedazi &report) {
        ConnectionHooks hooks = prompts;
        hooks.Arguments = state.UnattendedRun ? state.Arguments : QStringList();
        if (!hooks.LanguageText)
            hooks.LanguageText = [](int id) { return UIString(id); };
        if (!OpenReportRecordSet(report, hooks, ConnectionList()))
            return false;
        report.Dataset->Open();
        return true;
    };
}
