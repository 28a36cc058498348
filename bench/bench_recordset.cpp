// Walking a million rows of a record set whose rows arrive in chunks from a
// reader thread, as SQLite's do: the cursor alone, and the cursor with the
// text of every field, as a plain one-band report takes them. The rows are
// those of the benchmark report (bench/make_bench_db.py); the held bytes of
// the columns and the peak memory are given too.
#include "bench_support.h"
#include "platform/memory_recordset.h"

#include <array>
#include <benchmark/benchmark.h>

namespace {

constexpr int SaleCount = 1'000'000;
constexpr size_t RowsPerChunk = 4096;

const std::array<QByteArray, 13> Cities = {"Riga",   "Tallinn", "Vilnius", "Helsinki", "Oslo",
                                           "Lisbon", "Porto",   "Gdansk",  "Krakow",   "Bergen",
                                           "Turku",  "Tartu",   "Kaunas"};

// Field c of row i (from 1) of the benchmark table into its column.
void AppendSale(int c, StoredColumn &column, qint64 i)
{
    switch (c) {
    case 0:
        column.AppendInt64(i);
        break;
    case 1:
        column.AppendInt64((i - 1) / 250 + 1);
        break;
    case 2: {
        const QByteArray name = "Customer " + QByteArray::number(i * 7919 % 1000);
        column.AppendAscii(name.constData(), size_t(name.size()));
        break;
    }
    case 3: {
        const QByteArray &city = Cities[size_t(i) % Cities.size()];
        column.AppendAscii(city.constData(), size_t(city.size()));
        break;
    }
    default:
        column.AppendDouble(double(i * 37 % 100000) / 100.0);
        break;
    }
}

// The rows come from a reader thread in chunks, as an engine hands them.
class ArrivingSales : public MemoryRecordSet
{
public:
    ArrivingSales()
    {
        SetFieldDefs({{"id", ftLargeint, 0},
                      {"grp", ftLargeint, 0},
                      {"name", ftString, 255},
                      {"city", ftString, 255},
                      {"amount", ftFloat, 0}});
    }

protected:
    void OpenData() override
    {
        // The first chunk is held on opening, as engines hold it.
        ClearRows();
        for (qint64 i = 1; i <= qint64(RowsPerChunk); ++i) {
            for (int c = 0; c < FieldCount(); ++c)
                AppendSale(c, AppendingColumn(c), i);
            EndAppendedRow();
        }
        auto read = [next = qint64(RowsPerChunk) + 1](ColumnStore &chunk,
                                                      const std::atomic<bool> &stop) mutable {
            for (size_t held = 0; held < RowsPerChunk && next <= SaleCount && !stop; ++held, ++next)
                for (size_t c = 0; c < chunk.size(); ++c)
                    AppendSale(int(c), chunk[c], next);
            return next <= SaleCount && !stop;
        };
        ReadInBackground(std::make_unique<BackgroundRows>(5, 4, std::move(read)));
    }
};

void WalkRows(benchmark::State &state, bool withTexts)
{
    size_t held = 0;
    for (auto _ : state) {
        ArrivingSales rows;
        rows.Open();
        std::array<RecordField *, 5> fields{};
        for (int i = 0; i < 5; ++i)
            fields[size_t(i)] = &rows.Fields(i);
        qsizetype characters = 0;
        int walked = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            ++walked;
            if (withTexts)
                for (RecordField *field : fields)
                    characters += field->AsString().size();
        }
        benchmark::DoNotOptimize(characters);
        if (walked != SaleCount)
            state.SkipWithError("rows lost");
        rows.TakeRemainingRows();
        held = rows.HeldBytes();
    }
    state.SetItemsProcessed(state.iterations() * SaleCount);
    state.counters["held_MiB"] = double(held) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}

void BM_WalkArrivingRows(benchmark::State &state)
{
    WalkRows(state, false);
}
BENCHMARK(BM_WalkArrivingRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkArrivingRowsWithTexts(benchmark::State &state)
{
    WalkRows(state, true);
}
BENCHMARK(BM_WalkArrivingRowsWithTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
