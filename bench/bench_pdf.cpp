// PDF and picture export of the benchmark report (bench/support/sales_report):
// the time to format and to write the PDF, the file's size, and the peak
// memory of the process; run one size per process (--benchmark_filter=/100000)
// so that the peak belongs to it. bench/pdf_vs_reportlab.sh sets the export
// of the shared benchmark report beside ReportLab's canvas loop.
#include "bench_support.h"
#include "export/pdf_export.h"
#include "export/picture_export.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "sales_report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_FormatAndExportPdf(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    ScreenMetrics::OverrideScreenDpi(96, 96);
    auto data = SalesRecords(count);
    const double dataMiB = PeakResidentMiB();
    QTemporaryDir folder;
    const QString out = folder.filePath("report.pdf");
    double formatMs = 0;
    double pdfMs = 0;
    double formattedMiB = 0;
    int pages = 0;
    for (auto _ : state) {
        TROZedazi report;
        BuildSalesReport(report);
        report.Dataset = data;
        QElapsedTimer clock;
        clock.start();
        if (!report.FormatPages(100, nullptr, nullptr, nullptr))
            state.SkipWithError("formatting refused");
        formatMs = clock.nsecsElapsed() / 1e6;
        formattedMiB = PeakResidentMiB();
        clock.restart();
        ExportPdf(report, out, 1, report.PageCount);
        pdfMs = clock.nsecsElapsed() / 1e6;
        pages = report.PageCount;
        report.Unload();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["pages"] = pages;
    state.counters["format_ms"] = formatMs;
    state.counters["pdf_ms"] = pdfMs;
    state.counters["data_MiB"] = dataMiB;
    // The peak before the PDF, beside the peak after it: the export itself
    // should add about nothing, however many pages there are.
    state.counters["formatted_MiB"] = formattedMiB;
    state.counters["peak_MiB"] = PeakResidentMiB();
    state.counters["pdf_MiB"] = QFile(out).size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_FormatAndExportPdf)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One tall PNG of the first N pages: the picture is written page band by
// page band, so the peak stays that of one page whatever N is.
void BM_ExportPngRange(benchmark::State &state)
{
    const int pagesWanted = static_cast<int>(state.range(0));
    ScreenMetrics::OverrideScreenDpi(96, 96);
    auto data = SalesRecords(pagesWanted * 60);
    QTemporaryDir folder;
    const QString out = folder.filePath("range.png");
    TROZedazi report;
    BuildSalesReport(report);
    report.Dataset = data;
    if (!report.FormatPages(100, nullptr, nullptr, nullptr))
        state.SkipWithError("formatting refused");
    const double formattedMiB = PeakResidentMiB();
    const int last = std::min(pagesWanted, report.PageCount);
    for (auto _ : state)
        ExportPictures(report, out, PictureType::Png, true, false, 1, last);
    state.counters["pages"] = last;
    state.counters["formatted_MiB"] = formattedMiB;
    state.counters["peak_MiB"] = PeakResidentMiB();
    state.counters["png_MiB"] = QFile(out).size() / (1024.0 * 1024.0);
    report.Unload();
}
BENCHMARK(BM_ExportPngRange)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
