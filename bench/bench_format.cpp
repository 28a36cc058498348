// Formatting a generated report and exporting it to text: records per
// second, the time until page 1 is complete, and the peak memory of the
// process next to what the record set alone holds. The same report exported
// as text, HTML and .xlsx, with what each export holds in memory. Run one size per process
// (--benchmark_filter=/100000 or /1000000) so that the peak belongs to it.
#include "bench_support.h"
#include "export/export_document.h"
#include "model/printables.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/memory_recordset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Regions change every 500 records, so the report has one group per 500.
std::shared_ptr<MemoryRecordSet> Records(int count)
{
    auto data = std::make_shared<MemoryRecordSet>();
    data->SetFieldDefs({{"Region", ftString, 12},
                        {"Item", ftString, 20},
                        {"Qty", ftInteger, 4},
                        {"Price", ftFloat, 8}});
    data->ReserveRows(count);
    for (int i = 0; i < count; ++i)
        data->AppendRow({QStringLiteral("Region %1").arg(i / 500),
                         QStringLiteral("Item %1").arg(i % 977), i % 13 + 1, (i % 1000) * 0.25});
    data->Open();
    return data;
}

template <class T> T *Add(TKZBand *band, const QString &text, float leftMM, float widthMM = 28)
{
    auto *object = CreatePrintable<T>(band);
    object->SetText(text);
    object->SetLeftMM(leftMM);
    object->SetWidthMM(widthMM);
    object->SetHeightMM(4);
    return object;
}

void BuildReport(TROZedazi &report)
{
    report.SetDataSourceType(dstADO);
    report.SetLeftMarginMM(10);
    report.SetRightMarginMM(10);
    report.SetTopMarginMM(10);
    report.SetBottomMarginMM(10);
    report.SetGroupExpression("FIELDVAL('Region')");
    for (int i = 0; i < BandCount; ++i) {
        report.Bands(i)->SetVisible(false);
        report.Bands(i)->SetHeightMM(5);
    }
    for (TKZBand *band : {report.PageHeaderBand(), report.GroupHeaderBand(), report.DataBand(),
                          report.GroupTotalsBand(), report.PageFooterBand()})
        band->SetVisible(true);
    report.PageHeaderBand()->SetOnFirstPage(true);
    Add<TKZLabel>(report.PageHeaderBand(), "Sales by region", 0, 80);
    Add<TKZDBText>(report.GroupHeaderBand(), "Region", 0);
    Add<TKZDBText>(report.DataBand(), "Region", 0);
    Add<TKZDBText>(report.DataBand(), "Item", 30);
    Add<TKZDBText>(report.DataBand(), "Qty", 60);
    Add<TKZDBText>(report.DataBand(), "Price", 90);
    Add<TKZExpression>(report.DataBand(), "FIELDVAL('Qty') * FIELDVAL('Price')", 120);
    Add<TKZExpression>(report.DataBand(), "STR(RECORDNUMBER)", 150);
    Add<TKZLabel>(report.GroupTotalsBand(), "Total", 0);
    Add<TKZExpression>(report.GroupTotalsBand(), "SUM(Price)", 90)->SetCalcType(2);
    Add<TKZExpression>(report.GroupTotalsBand(), "COUNT(Item)", 150)->SetCalcType(2);
    Add<TKZExpression>(report.PageFooterBand(), "Page <<<PAGENUMBER>>> of <<<PAGECOUNT>>>", 0, 80);
}

void BM_FormatAndExportText(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    ScreenMetrics::OverrideScreenDpi(96, 96);
    auto data = Records(count);
    const double dataMiB = PeakResidentMiB();
    QTemporaryDir folder;
    const QString out = folder.filePath("report.txt");
    double firstPageMs = 0;
    int pages = 0;
    for (auto _ : state) {
        TROZedazi report;
        BuildReport(report);
        report.Dataset = data;
        QElapsedTimer clock;
        report.OnAfterFormatPage = [&](TROZedazi &, int page, bool &) {
            if (page == 2)
                firstPageMs = clock.nsecsElapsed() / 1e6;
        };
        clock.start();
        if (!report.FormatPages(100, nullptr, nullptr, nullptr))
            state.SkipWithError("formatting refused");
        ExportDocument(report, out, ExportType::Text, ExportOptions{});
        pages = report.PageCount;
        report.Unload();
    }
    // BENCH_FORMAT_TEXT_COPY keeps the exported text, to compare builds.
    const QString copy = qEnvironmentVariable("BENCH_FORMAT_TEXT_COPY");
    if (!copy.isEmpty()) {
        QFile::remove(copy);
        QFile::copy(out, copy);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["pages"] = pages;
    state.counters["page1_ms"] = firstPageMs;
    state.counters["data_MiB"] = dataMiB;
    state.counters["peak_MiB"] = PeakResidentMiB();
    state.counters["text_MiB"] = QFile(out).size() / (1024.0 * 1024.0);
}
// The same report formatted and exported ten times in one process: what
// stays resident after each run must not grow from run to run (a leak of
// pages, records or aggregates would show as a steady climb).
void BM_SoakFormatAndExportText(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    constexpr int Runs = 10;
    ScreenMetrics::OverrideScreenDpi(96, 96);
    auto data = Records(count);
    QTemporaryDir folder;
    const QString out = folder.filePath("report.txt");
    std::vector<double> resident;
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            TROZedazi report;
            BuildReport(report);
            report.Dataset = data;
            if (!report.FormatPages(100, nullptr, nullptr, nullptr))
                state.SkipWithError("formatting refused");
            ExportDocument(report, out, ExportType::Text, ExportOptions{});
            report.Unload();
            resident.push_back(ResidentMiB());
        }
    }
    state.SetItemsProcessed(state.iterations() * count * Runs);
    state.counters["rss_run1_MiB"] = resident.front();
    state.counters["rss_run2_MiB"] = resident[1];
    state.counters["rss_run10_MiB"] = resident.back();
    // From the second run on: the first one also fills caches (fonts, glyphs).
    state.counters["growth_2_to_10_MiB"] = resident.back() - resident[1];
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_SoakFormatAndExportText)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_FormatAndExportText)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The highest resident memory while work runs, sampled every millisecond:
// the process's peak also holds the formatting before it.
class ResidentSampler
{
public:
    ResidentSampler()
        : m_thread([this] {
              while (!m_stop) {
                  m_highest = std::max(m_highest.load(), ResidentMiB());
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    double Stop()
    {
        m_stop = true;
        m_thread.join();
        return std::max(m_highest.load(), ResidentMiB());
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_highest{0};
    std::thread m_thread;
};

// One formatted report exported as text, HTML and .xlsx, each timed alone
// (manual time covers the export only). extra_MiB is what the export held
// above the resident memory before it: it stays flat from 10,000 to 100,000
// records when the writer streams page by page.
void BM_ExportKinds(benchmark::State &state)
{
    const int kind = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const QString suffix = kind == ExportType::Html       ? QStringLiteral("htm")
                           : kind == ExportType::Workbook ? QStringLiteral("xlsx")
                                                          : QStringLiteral("txt");
    ScreenMetrics::OverrideScreenDpi(96, 96);
    auto data = Records(count);
    QTemporaryDir folder;
    const QString out = folder.filePath("report." + suffix);
    TROZedazi report;
    BuildReport(report);
    report.Dataset = data;
    if (!report.FormatPages(100, nullptr, nullptr, nullptr))
        state.SkipWithError("formatting refused");
    double before = 0;
    double extra = 0;
    for (auto _ : state) {
        before = ResidentMiB();
        ResidentSampler sampler;
        QElapsedTimer clock;
        clock.start();
        ExportDocument(report, out, kind, ExportOptions{});
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        extra = sampler.Stop() - before;
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(suffix.toStdString());
    state.counters["pages"] = report.PageCount;
    state.counters["before_MiB"] = before;
    state.counters["extra_MiB"] = extra;
    state.counters["file_MiB"] = QFile(out).size() / (1024.0 * 1024.0);
    report.Unload();
}
BENCHMARK(BM_ExportKinds)
    ->ArgsProduct({{ExportType::Text, ExportType::Html, ExportType::Workbook}, {10000, 100000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
