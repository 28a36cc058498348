#include "export/pdf_export.h"

#include "export/export_file.h"
#include "export/pdf_document.h"
#include "export/pdf_finish.h"
#include "layout/pagedraw.h"
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/device_metrics.h"
#include "platform/errors.h"
#include "platform/font_notices.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <algorithm>

namespace {

// Device units of the PDF writer per inch: fine enough that the page's own
// pixel geometry maps onto it without visible rounding.
constexpr int PdfResolution = 1200;
const QString Creator = QStringLiteral("Folioscope Viewer");

// The paper the pages were laid out on, snapped to the standard size it is
// (A4 laid out at 96 pixels per inch is 210.08 mm wide).
QPageLayout PaperOf(const TROZedazi &report)
{
    const double w = PageWidthOf(report) * 25.4 / ScreenPixelsPerInchX();
    const double h = PageHeightOf(report) * 25.4 / ScreenPixelsPerInchY();
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyOrientationMatch);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

template <class NewPage>
void DrawPages(TROZedazi &report, Canvas &canvas, int first, int last, NewPage newPage)
{
    const int w = PageWidthOf(report);
    const int h = PageHeightOf(report);
    for (int page = first; page <= last; ++page) {
        if (!newPage(page))
            return;
        const int level = canvas.SaveDC();
        canvas.SetMapMode(MM_ANISOTROPIC);
        canvas.SetWindowExt(ScreenPixelsPerInchX(), ScreenPixelsPerInchY());
        canvas.SetViewportExt(PdfResolution, PdfResolution);
        report.DrawPageEx(&canvas, nullptr, false, page, w, h);
        canvas.RestoreDC(level);
    }
}

PdfInformation InformationOf(TROZedazi &report)
{
    return {report.DocTitle(), report.Author(), Creator};
}

// Our own writer, page by page; false (and no file) when a page has
// drawing it cannot take exactly.
bool ExportOwnPdf(TROZedazi &report, const QString &fileName, int first, int last)
{
    ExportFile file(fileName);
    PdfDocument pdf(file, PaperOf(report), PdfResolution);
    {
        Canvas canvas(&pdf);
        DrawPages(report, canvas, first, last, [&](int page) {
            if (page > first)
                pdf.EndPage();
            if (pdf.Refused())
                return false;
            pdf.BeginPage();
            return true;
        });
        canvas.EndPaint();
    }
    if (pdf.Refused())
        return false;
    pdf.EndPage();
    pdf.Finish(InformationOf(report));
    file.Commit();
    return true;
}

// Qt's writer, for what ours cannot draw: it goes to a temporary file
// first, and finishing the PDF copies it object by object into the export
// file.
void ExportQtPdf(TROZedazi &report, const QString &fileName, int first, int last)
{
    QTemporaryFile drawn;
    if (!drawn.open())
        throw FscError(
            QStringLiteral("Cannot create a temporary file. %1").arg(drawn.errorString()));
    {
        QPdfWriter writer(&drawn);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(PaperOf(report));
        writer.setTitle(report.DocTitle());
        writer.setCreator(Creator);
        Canvas canvas(&writer);
        DrawPages(report, canvas, first, last, [&](int page) {
            if (page > first && !writer.newPage())
                throw FscError(QStringLiteral("Cannot add a page to the PDF file."));
            return true;
        });
        canvas.EndPaint();
    }
    ExportFile file(fileName);
    FinishPdf(drawn, file, InformationOf(report));
    file.Commit();
}

} // namespace

void ExportPdf(TROZedazi &report, const QString &fileName, int firstPage, int lastPage)
{
    const auto [first, last] = PagesToExport(report, firstPage, lastPage);
    FontFallbackNotices notices;
    // A device or pipe is written in place, so a second try could not take
    // back what the first wrote: it gets the writer that draws everything.
    const QFileInfo target(fileName);
    const bool inPlace = target.exists() && !target.isFile();
    if (inPlace || !ExportOwnPdf(report, fileName, first, last))
        ExportQtPdf(report, fileName, first, last);
}
