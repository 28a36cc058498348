#pragma once

#include <QString>
#include <functional>

class TROZedazi;
class TPrinter;

// One print job as the print command asks for it.
struct PrintRequest
{
    QString Pages; // page-list text; empty: every page
    int Copies = 1;
    bool Collate = false;
    bool StretchPrint = false;
    // Print to file: a PDF, or PostScript when the name ends in ".ps".
    QString FileName;
};

// What the job tells the window while it runs, and how it learns of Esc.
struct PrintJobHooks
{
    std::function<void(int percent)> ShowProgress;
    std::function<void()> ProcessEvents;
    // False once the user asked to stop; the job is then dropped.
    std::function<bool()> KeepRunning;
};

struct PrintJobResult
{
    int PagesPrinted = 0;
    bool Aborted = false;
    int JobId = 0; // the CUPS job, 0 when written to a file or aborted
};

// Draws the chosen pages of the formatted report on the current printer's
// sheet and hands the document to its queue, or writes it to the file.
// The report's current page is restored afterwards, also after a failure.
PrintJobResult RunPrintJob(TROZedazi &report, TPrinter &printer, const PrintRequest &request,
                           const PrintJobHooks &hooks = {});

// Sends a prepared printer file to a queue unchanged; returns the job id.
int PrintRawFile(const QString &FileName, const QString &queue, const QString &title);
