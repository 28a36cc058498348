// What the window waits for: page 1 drawn at 100 % while formatting has just
// begun, whatever the number of records behind it, and any page of a long
// report drawn again from the page store as scrolling asks for it. Both are
// drawn the way the window draws them, into a page-sized picture at 100 %.
#include "model/screen.h"
#include "model/trozedazi.h"
#include "sales_report.h"

#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void DrawForWindow(TROZedazi &report, int page, QImage &picture)
{
    if (picture.size() != QSize(report.PageW, report.PageH))
        picture = QImage(report.PageW, report.PageH, QImage::Format_RGB32);
    const int remembered = report.CurrentPage;
    report.CurrentPage = page;
    report.DrawPage(false, false, page, 100, &picture, nullptr, nullptr);
    report.CurrentPage = remembered;
}

// From the start of formatting (the records are there) until page 1 is
// drawn: formatting hands page 1 over when page 2 begins.
void BM_FirstPageDrawn(benchmark::State &state)
{
    ScreenMetrics::OverrideScreenDpi(96, 96);
    auto data = SalesRecords(static_cast<int>(state.range(0)));
    QImage picture;
    for (auto _ : state) {
        TROZedazi report;
        BuildSalesReport(report);
        report.Dataset = data;
        QElapsedTimer clock;
        double shownAfter = -1;
        report.OnAfterFormatPage = [&](TROZedazi &, int pages, bool &needAbort) {
            if (pages != 2)
                return;
            DrawForWindow(report, 1, picture);
            shownAfter = clock.nsecsElapsed() / 1e9;
            needAbort = true;
        };
        data->First();
        clock.start();
        report.FormatPages(100, nullptr, nullptr, nullptr);
        if (shownAfter < 0)
            state.SkipWithError("page 1 was not handed over");
        state.SetIterationTime(shownAfter);
        report.Unload();
    }
}
BENCHMARK(BM_FirstPageDrawn)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The sales report formatted once to 20,000 pages and kept for the draws.
struct LongReport
{
    std::shared_ptr<MemoryRecordSet> data;
    TROZedazi report;

    LongReport()
    {
        ScreenMetrics::OverrideScreenDpi(96, 96);
        constexpr int Pages = 20000;
        BuildSalesReport(report);
        // A short first run finds the records a page holds.
        data = SalesRecords(2000);
        report.Dataset = data;
        report.FormatPages(100, nullptr, nullptr, nullptr);
        const int perPage = 2000 / std::max(1, report.PageCount - 1);
        report.Unload();
        data = SalesRecords(perPage * Pages);
        report.Dataset = data;
        report.FormatPages(100, nullptr, nullptr, nullptr);
    }
};

LongReport &Long()
{
    static LongReport stored;
    return stored;
}

void BM_DrawStoredPage(benchmark::State &state)
{
    TROZedazi &report = Long().report;
    const int page = std::min(static_cast<int>(state.range(0)), report.PageCount);
    QImage picture;
    for (auto _ : state)
        DrawForWindow(report, page, picture);
    state.counters["pages"] = report.PageCount;
    state.counters["page"] = page;
}
BENCHMARK(BM_DrawStoredPage)->Arg(1)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
