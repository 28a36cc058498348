// Cost of the per-record aggregate work the page formatter pays (one FillAll
// per printed record) and of the mask formatting every masked value pays.
#include "expr/aggregates.h"
#include "expr/functions_format.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/memory_recordset.h"

#include <benchmark/benchmark.h>

namespace {

// Builds and opens an in-memory record set of count rows. Row 5 holds Amount 1.25 (5 × 0.25), Kind
// "A" (odd indexes get "A", even ones "B") and a Day five days after the first one; Day repeats
// every 300 rows.
std::shared_ptr<MemoryRecordSet> Records(int count)
{
    auto data = std::make_shared<MemoryRecordSet>();
    data->SetFieldDefs({{"Amount", ftFloat, 8}, {"Kind", ftString, 1}, {"Day", ftDate, 8}});
    data->ReserveRows(count);
    for (int i = 0; i < count; ++i)
        data->AppendRow({i * 0.25, i % 2 ? "A" : "B", QDate(2024, 1, 1).addDays(i % 300)});
    data->Open();
    return data;
}

// Plain accumulators only: the cost of reading and converting field texts.
void BM_FillPlainAccumulators(benchmark::State &state)
{
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    auto data = Records(static_cast<int>(state.range(0)));
    report.Dataset = data;
    // The data-band expression names all three fields, and each of them gets its aggregates
    // prepared before the timed loop.
    auto *sum = CreatePrintable<TKZExpression>(report.DataBand());
    sum->SetText("SUM(Amount) + MAX(Day) + COUNT(Kind)");
    for (const char *field : {"Amount", "Kind", "Day"})
        report.PrepareAggregates(field);
    for (auto _ : state) {
        // Each pass resets the report-level totals first, so every iteration fills from the same
        // empty state instead of adding onto the previous pass.
        Aggregates::ResetLevel(report, ctReport);
        for (data->First(); !data->Eof(); data->Next())
            Aggregates::FillAll(report);
    }
    // One item is one record, so at Arg 10000 each iteration counts 10,000 items and the rate
    // reads as records per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillPlainAccumulators)->Arg(10000);

void BM_FormatFloatMask(benchmark::State &state)
{
    // Iteration k formats k × 17.125, so the thousands separator first appears at k = 59
    // (1010.375). The value never goes negative, so the second section of the mask is not
    // exercised.
    double value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KzFormat::FormatFloatMask("#,##0.00;(#,##0.00)", value));
        value += 17.125;
    }
}
BENCHMARK(BM_FormatFloatMask);

void BM_FormatDateTimeMask(benchmark::State &state)
{
    // Each step adds 1.25, so the whole part rises by one and the fractional part cycles through
    // 0, 0.25, 0.5 and 0.75.
    double value = 45000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KzFormat::FormatDateTimeMask("dddd, d mmmm yyyy hh:nn", value));
        value += 1.25;
    }
}
BENCHMARK(BM_FormatDateTimeMask);

} // namespace
