/*
 * Turns a formatted report into a print job. DrawPages renders the selected pages through a Canvas
 * into a PDF inside a temporary folder. While it draws, the engine's printer-page provider is
 * pointed at that PDF's sheet. RunPrintJob then either keeps the PDF as the requested file,
 * converting it with pdftops for a .ps name, or submits it to the current CUPS queue with the
 * printer's paper, bin, duplex and copy settings. Two scope guards put back the provider and the
 * report's current page on every exit, including exceptions. PrintRawFile skips drawing and
 * submits an existing file as a raw job.
 */
#include "print/print_job.h"

#include "layout/pagedraw.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/rounding.h"
#include "platform/standard_papers.h"
#include "print/page_list.h"
#include "print/print_errors.h"
#include "print/printer.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Only the last suffix counts, compared without case: "out.PS" gives PostScript, while
// "out.ps.pdf" gives a PDF.
bool WantsPostScript(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("ps"), Qt::CaseInsensitive) == 0;
}

// Puts the page provider of the engine back whatever happens.
class PrinterPageScope
{
public:
    // std::exchange stores the new provider and returns the old one, which is kept here so the
    // destructor can put it back; nested scopes therefore restore in reverse order.
    explicit PrinterPageScope(std::function<std::optional<PrinterPage>()> provider)
        : m_previous(std::exchange(CurrentPrinterPageProvider(), std::move(provider)))
    {
    }
    ~PrinterPageScope() { CurrentPrinterPageProvider() = std::move(m_previous); }
    // Copying is deleted so the saved provider is restored exactly once.
    PrinterPageScope(const PrinterPageScope &) = delete;
    PrinterPageScope &operator=(const PrinterPageScope &) = delete;

private:
    std::function<std::optional<PrinterPage>()> m_previous;
};

// Drawing moves CurrentPage to each printed page, so this guard saves the value on construction
// and writes it back on destruction.
class CurrentPageKeeper
{
public:
    explicit CurrentPageKeeper(TROZedazi &report) : m_report(report), m_kept(report.CurrentPage) {}
    ~CurrentPageKeeper() { m_report.CurrentPage = m_kept; }
    CurrentPageKeeper(const CurrentPageKeeper &) = delete;
    CurrentPageKeeper &operator=(const CurrentPageKeeper &) = delete;

private:
    TROZedazi &m_report;
    int m_kept;
};

// With no printer the sheet is the template's own paper, as the pages were laid out.
QPageLayout TemplatePageLayout(const TROZedazi &report)
{
    // Unknown paper names fall back to 210 x 297 mm. FuzzyMatch lets Qt snap a near-standard size
    // onto that standard size. The margins are zero, so the paint area is the whole sheet.
    const QSizeF size = StandardPaperSizeMM(report.PaperSizeName()).value_or(QSizeF(210, 297));
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       report.Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

// Draws the selected pages into a PDF on the printer's sheet.
PrintJobResult DrawPages(TROZedazi &report, TPrinter &printer, const PrintRequest &request,
                         const PrintJobHooks &hooks, const QString &pdfFile)
{
    // The loop below walks every page from First to Last, and pages that Includes rejects are
    // skipped without starting a PDF page.
    const PageSelection selection = ParsePageList(request.Pages, report.PageCount);
    QPdfWriter writer(pdfFile);
    writer.setCreator(QStringLiteral("Folioscope Viewer"));
    writer.setTitle(report.DocTitle());
    const bool onPrinter = printer.PrinterInstalled();
    // Without an installed queue the PDF is drawn at 600 dpi on the template's paper; otherwise it
    // uses the queue's resolution, paper, orientation and margins.
    writer.setResolution(onPrinter ? printer.Resolution() : 600);
    writer.setPageLayout(onPrinter ? printer.PageLayout() : TemplatePageLayout(report));
    // This paint area, in device pixels at the writer's resolution, is what the page drawing is
    // told it has.
    const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());

    PrintJobResult result;
    Canvas canvas(&writer);
    // While the scope lives, the engine's printer-page query answers with this canvas, one
    // resolution for both axes, and the paint size. The lambda captures locals by reference, and
    // the scope, declared after them, is destroyed before them.
    PrinterPageScope scope([&]() -> std::optional<PrinterPage> {
        return PrinterPage{&canvas, writer.resolution(), writer.resolution(), paint.width(),
                           paint.height()};
    });
    for (int page = selection.First; page <= selection.Last; ++page) {
        // The stop request is checked before each page. After a stop, RunPrintJob neither submits
        // nor keeps the partial PDF.
        if (hooks.KeepRunning && !hooks.KeepRunning()) {
            result.Aborted = true;
            break;
        }
        if (!selection.Includes(page))
            continue;
        // QPdfWriter starts with one page, so a new page is begun only before the second and later
        // printed pages.
        if (result.PagesPrinted > 0)
            writer.newPage();
        report.CurrentPage = page;
        report.DrawPage(true, !request.StretchPrint, page, 100, nullptr, nullptr, nullptr);
        ++result.PagesPrinted;
        if (hooks.ShowProgress) {
            // Progress is the position in the First..Last span, not the count of printed pages:
            // with First 3 and Last 7, page 5 gives 3/5*100 = 60.
            const double share = double(page - selection.First + 1) /
                                 double(selection.Last - selection.First + 1) * 100.0;
            hooks.ShowProgress(RoundHalfEven(share));
        }
        // Lets the window handle input between pages, which is how a stop request can reach
        // KeepRunning.
        if (hooks.ProcessEvents)
            hooks.ProcessEvents();
    }
    // Painting is ended here so the PDF is complete before RunPrintJob copies or submits it.
    canvas.EndPaint();
    return result;
}

// Runs pdftops synchronously with no timeout. "-paper match" gives each PostScript page the size
// of its PDF page. A failure to start, a crash or a non-zero exit each raise PrintError.
void ConvertToPostScript(const QString &pdfFile, const QString &psFile)
{
    QProcess converter;
    converter.start(QStringLiteral("pdftops"),
                    {QStringLiteral("-paper"), QStringLiteral("match"), pdfFile, psFile});
    if (!converter.waitForFinished(-1) || converter.exitStatus() != QProcess::NormalExit ||
        converter.exitCode() != 0) {
        throw PrintError(QStringLiteral("Cannot write PostScript to %1: pdftops (poppler-utils) "
                                        "failed or is not installed.")
                             .arg(psFile));
    }
}

void KeepFile(const QString &pdfFile, const QString &target)
{
    if (WantsPostScript(target)) {
        ConvertToPostScript(pdfFile, target);
        return;
    }
    // QFile::copy does not overwrite, so any existing target is removed first.
    QFile::remove(target);
    if (!QFile::copy(pdfFile, target))
        throw PrintError(QStringLiteral("Cannot write %1.").arg(target));
}

} // namespace

// The temporary folder and job.pdf are deleted when this function returns or throws.
PrintJobResult RunPrintJob(TROZedazi &report, TPrinter &printer, const PrintRequest &request,
                           const PrintJobHooks &hooks)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw PrintError(QStringLiteral("Cannot create a temporary folder for the print job."));
    const QString pdfFile = folder.filePath(QStringLiteral("job.pdf"));
    PrintJobResult result;
    {
        // The inner block destroys the keeper right after drawing, so the current page is back
        // before the file or queue step, and also when DrawPages throws.
        CurrentPageKeeper keeper(report);
        result = DrawPages(report, printer, request, hooks, pdfFile);
    }
    // An aborted job writes no file and submits nothing, so JobId stays 0.
    if (result.Aborted)
        return result;
    // A file name takes precedence over the printer queue.
    if (!request.FileName.isEmpty()) {
        KeepFile(pdfFile, request.FileName);
        return result;
    }
    CupsJobOptions options;
    options.Title = report.DocTitle();
    options.Paper = printer.DevMode.Paper;
    options.Bin = printer.DevMode.Bin;
    options.PpdBin = printer.Queue().PpdBins;
    options.Duplex = printer.DevMode.Duplex;
    // A copy count below 1 is sent as 1.
    options.Copies = std::max(1, request.Copies);
    options.Collate = request.Collate;
    result.JobId = SubmitCupsJob(printer.PrinterName(), pdfFile, options);
    return result;
}

// The Raw option hands the file to the queue unchanged. No page is drawn and the current printer's
// settings are not used.
int PrintRawFile(const QString &FileName, const QString &queue, const QString &title)
{
    CupsJobOptions options;
    options.Title = title;
    options.Raw = true;
    return SubmitCupsJob(queue, FileName, options);
}
