#pragma once

#include "connect/report_connection.h"

class ReportSession;
struct ProcessState;

// Gives a report session its database step: resolve, connect, open. Prompts left empty (headless
// runs) make a failed login or a missing parameter value fail with a message.
// Query parameters and macros of the command line count only while the
// command-line report is opened.
void InstallConnectionStep(ReportSession &session, ProcessState &state,
                           ConnectionHooks prompts = {});
