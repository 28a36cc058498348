#pragma once

#include "connect/report_connection.h"

class QWidget;
class ReportSession;
struct ProcessState;

// Gives a report session its database step: resolve, connect, open. Prompts left empty (headless
// runs) make a failed login or a missing parameter value fail with a message.
// Query parameters and macros of the command line count only while the
// command-line report is opened. Without a caption of its own the parameter
// prompt takes the language pack's.
void InstallConnectionStep(ReportSession &session, ProcessState &state,
                           ConnectionHooks prompts = {});

// The window's prompts: the login dialog, the connection string prompt, the
// data source chooser and the query parameter and macro dialogs, owned by
// Parent.
ConnectionHooks WindowConnectionHooks(QWidget *parent);
