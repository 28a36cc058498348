// Page store throughput: writing text records and reading and drawing a page
// of them back, as formatting, find, the text export and the preview do.
#include "export/export_document.h"
#include "export/text_writer.h"
#include "layout/pagedraw.h"
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "layout/staticheader.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
constexpr int RecordsPerPage = 200;

ObjectRecord SampleText(int i)
{
    ObjectRecord r;
    r.Kind = RecordKind::Text;
    r.Common.Rect = {10, 200, 10 + 5 * (i % 200), 25 + 5 * (i % 200)};
    r.Common.Frame = 15;
    r.Common.PenWidth = 1;
    r.Text = {QStringLiteral("Record %1 of the report").arg(i),
              8,
              0,
              1,
              QStringLiteral("Arial"),
              0,
              2,
              0,
              0,
              false,
              0};
    return r;
}

// With a second argument of 1 the pages reach the file on a thread of its
// own, as for a headless export written alongside: CPU is then the
// formatting thread's share.
void BM_WriteTextRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    const bool background = state.range(1) != 0;
    state.SetLabel(background ? "in the background" : "at once");
    for (auto _ : state) {
        auto store = PageStore::Create(dir.filePath(QStringLiteral("w.tmp")));
        StaticHeader().Write(store->Stream());
        if (background)
            store->WriteInBackground();
        StoreWriter w = store->Writer();
        for (int i = 0; i < state.range(0); ++i) {
            if (i % RecordsPerPage == 0)
                store->BeginPage(i / RecordsPerPage + 1);
            WriteObjectRecord(w, SampleText(i));
        }
        store->WriteTail();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteTextRecords)->Args({100000, 0})->Args({100000, 1});

// Objects writing their own records as the formatter places them: a band and
// five texts a row whose properties stay while their rectangles and texts change.
void BM_WriteObjectRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    TROZedazi report;
    std::vector<TKZLabel *> labels;
    for (int i = 0; i < 5; ++i) {
        TKZLabel *label = CreatePrintable<TKZLabel>(report.DataBand());
        label->SetFontName(QStringLiteral("Arial"));
        label->SetFrame(15);
        labels.push_back(label);
    }
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        report.Store = PageStore::Create(dir.filePath(QStringLiteral("o.tmp")));
        PageStore &store = RequireStore(report);
        report.HeaderToStream(store.Stream());
        for (int row = 0; row < rows; ++row) {
            if (row % RecordsPerPage == 0)
                store.BeginPage(row / RecordsPerPage + 1);
            const int y = 20 * (row % RecordsPerPage);
            WriteObjectRecord(report, *report.DataBand(), TRect(20, y, 780, y + 20));
            for (int i = 0; i < 5; ++i) {
                labels[i]->SetText(QString::number(row * 5 + i));
                WriteObjectRecord(report, *labels[i],
                                  TRect(20 + 150 * i, y, 160 + 150 * i, y + 20));
            }
        }
        store.WriteTail();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_WriteObjectRecords)->Arg(100000);

// A store of pages of text records in a report, for reading and drawing.
struct StoredReport
{
    QTemporaryDir dir;
    TROZedazi report;

    explicit StoredReport(int pages)
    {
        report.Store = PageStore::Create(dir.filePath(QStringLiteral("r.tmp")));
        PageStore &store = RequireStore(report);
        report.HeaderToStream(store.Stream());
        StoreWriter w = store.Writer();
        for (int p = 1; p <= pages; ++p) {
            store.BeginPage(p);
            for (int i = 0; i < RecordsPerPage; ++i)
                WriteObjectRecord(w, SampleText(i));
        }
        store.WriteTail();
        report.PageW = 794;
        report.PageH = 1123;
    }
};

void BM_ReadPageIntoObjects(benchmark::State &state)
{
    StoredReport stored(20);
    for (auto _ : state) {
        int count = 0;
        ForEachStoredObject(stored.report, 20,
                            [&](int32_t, TKZPrintable &, const TRect &, bool) { ++count; });
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * RecordsPerPage);
}
BENCHMARK(BM_ReadPageIntoObjects);

// The text export's walk of a page: its records into entries in grid order,
// the entries into text.
void BM_TextExportPage(benchmark::State &state)
{
    StoredReport stored(20);
    const ExportOptions options;
    const std::vector<int> columns = ExportColumns({10}, options.ExportHorzCellDiff);
    PageEntries entries(options, false);
    TextDocumentWriter writer(options.ExportTextSeparator, options.ExportLineSeparator);
    QByteArray out;
    for (auto _ : state) {
        entries.Collect(stored.report, 20, columns);
        out.resize(0);
        writer.StartPage(out);
        for (const ExportEntry &entry : entries)
            writer.Entry(entry, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * RecordsPerPage);
}
BENCHMARK(BM_TextExportPage);

void BM_DrawPage(benchmark::State &state)
{
    StoredReport stored(1);
    QImage image(794, 1123, QImage::Format_RGB32);
    for (auto _ : state) {
        Canvas canvas(&image);
        stored.report.DrawPageEx(&canvas, nullptr, false, 1, 794, 1123);
    }
    state.SetItemsProcessed(state.iterations() * RecordsPerPage);
}
BENCHMARK(BM_DrawPage);
} // namespace
