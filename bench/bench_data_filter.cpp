// Filtering and sorting a million in-memory records with the ADO filter and
// sort texts, as a client-side record set does for database reports.
#include "platform/memory_recordset.h"

#include <QDate>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Every item count below is this many rows per iteration, whether or not the rows match.
constexpr int RowCount = 1'000'000;

// Ids, names from a small pool with a numeric suffix, amounts and dates drawn
// from a fixed seed so that every run sees the same records.
MemoryRecordSet &Records()
{
    // The lambda runs only on the first call, so the million rows are built once and shared by
    // every benchmark in the process. That shared state is why each benchmark calls Reset before
    // it starts.
    static MemoryRecordSet *records = [] {
        static MemoryRecordSet set;
        set.SetFieldDefs({{"Id", ftInteger, 4},
                          {"Name", ftString, 40},
                          {"Amount", ftFloat, 8},
                          {"Day", ftDate, 8}});
        set.ReserveRows(RowCount);
        std::mt19937 random(20240601);
        const QStringList pool = {"Anna", "Bernd", "Carla", "Dmitri", "Eva", "Farid", "Greta"};
        const QDate start(2020, 1, 1);
        for (int i = 0; i < RowCount; ++i) {
            // Names look like a pool name followed by 0–999. Amounts are whole hundredths from 0
            // to 999.99. Days fall within 1500 days of start.
            set.AppendRow({i, pool[random() % pool.size()] + QString::number(random() % 1000),
                           double(random() % 100000) / 100.0,
                           start.addDays(static_cast<int>(random() % 1500))});
        }
        set.Open();
        return &set;
    }();
    return *records;
}

// Filter state, filter text and sort are all cleared, so each benchmark starts from the
// unfiltered, unsorted rows no matter which benchmark ran before on the shared set.
void Reset(MemoryRecordSet &set)
{
    set.SetFiltered(false);
    set.SetFilter(QString());
    set.SetSort(QString());
}

void BM_FilterNumberAndLike(benchmark::State &state)
{
    MemoryRecordSet &set = Records();
    Reset(set);
    // The filter text is set once outside the loop. Each iteration switches filtering on, reads
    // the count and switches it off again, so every pass filters all rows afresh.
    set.SetFilter("Amount > 500 AND Name LIKE 'A*'");
    for (auto _ : state) {
        set.SetFiltered(true);
        benchmark::DoNotOptimize(set.RecordCount());
        set.SetFiltered(false);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_FilterNumberAndLike)->Unit(benchmark::kMillisecond);

void BM_FilterDatesWithOr(benchmark::State &state)
{
    MemoryRecordSet &set = Records();
    Reset(set);
    // Dates are written between # signs. Because of the OR with Id < 1000, the first thousand rows
    // pass whatever their dates.
    set.SetFilter("(Day >= #2021-01-01# AND Day < #2021-07-01#) OR Id < 1000");
    for (auto _ : state) {
        set.SetFiltered(true);
        benchmark::DoNotOptimize(set.RecordCount());
        set.SetFiltered(false);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_FilterDatesWithOr)->Unit(benchmark::kMillisecond);

void BM_SortTextThenNumber(benchmark::State &state)
{
    MemoryRecordSet &set = Records();
    Reset(set);
    for (auto _ : state) {
        // Rows are ordered by Name descending, and rows with equal names by Amount ascending.
        // Clearing the sort after each pass makes the next pass sort from scratch.
        set.SetSort("Name DESC, Amount");
        benchmark::DoNotOptimize(set.RecordCount());
        set.SetSort(QString());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_SortTextThenNumber)->Unit(benchmark::kMillisecond);

void BM_SortNumber(benchmark::State &state)
{
    MemoryRecordSet &set = Records();
    Reset(set);
    for (auto _ : state) {
        // A single numeric key, for comparison with the text-then-number sort.
        set.SetSort("Amount DESC");
        benchmark::DoNotOptimize(set.RecordCount());
        set.SetSort(QString());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_SortNumber)->Unit(benchmark::kMillisecond);

void BM_FilterThenSortAndWalk(benchmark::State &state)
{
    MemoryRecordSet &set = Records();
    Reset(set);
    // Both bounds are inclusive, so 250.5 and 750 themselves pass.
    set.SetFilter("Amount >= 250.5 AND Amount <= 750");
    for (auto _ : state) {
        set.SetFiltered(true);
        set.SetSort("Day, Id DESC");
        qint64 sum = 0;
        // The field is looked up once per iteration, not once per row; Value() is then read for
        // whichever record the walk stands on.
        RecordField &id = set.FieldByName("Id");
        for (set.First(); !set.Eof(); set.Next())
            sum += id.Value().toLongLong();
        benchmark::DoNotOptimize(sum);
        // Sort and filter are undone in the reverse order of setting them up.
        set.SetSort(QString());
        set.SetFiltered(false);
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_FilterThenSortAndWalk)->Unit(benchmark::kMillisecond);

} // namespace
