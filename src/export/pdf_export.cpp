#include "export/pdf_export.h"

#include "export/export_file.h"
#include "export/pdf_finish.h"
#include "layout/pagedraw.h"
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/device_metrics.h"
#include "platform/errors.h"
#include "platform/font_notices.h"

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

void DrawPages(TROZedazi &report, QPdfWriter &writer, int first, int last)
{
    const int w = PageWidthOf(report);
    const int h = PageHeightOf(report);
    Canvas canvas(&writer);
    for (int page = first; page <= last; ++page) {
        if (page > first && !writer.newPage())
            throw FscError(QStringLiteral("Cannot add a page to the PDF file."));
        const int level = canvas.SaveDC();
        canvas.SetMapMode(MM_ANISOTROPIC);
        canvas.SetWindowExt(ScreenPixelsPerInchX(), ScreenPixelsPerInchY());
        canvas.SetViewportExt(PdfResolution, PdfResolution);
        report.DrawPageEx(&canvas, nullptr, false, page, w, h);
        canvas.RestoreDC(level);
    }
    canvas.EndPaint();
}

} // namespace

void ExportPdf(TROZedazi &report, const QString &fileName, int firstPage, int lastPage)
{
    const auto [first, last] = PagesToExport(report, firstPage, lastPage);
    // Qt's writer goes to a temporary file first: finishing the PDF copies
    // it object by object into the export file.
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
        FontFallbackNotices notices;
        DrawPages(report, writer, first, last);
    }
    ExportFile file(fileName);
    FinishPdf(drawn, file, {report.DocTitle(), report.Author(), Creator});
    file.Commit();
}
