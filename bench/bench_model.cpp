// Loading a template creates its objects one by one, and each new object is
// named with the first free number of its class; copying a report rebuilds
// every object the same way.
#include "model/printables.h"
#include "model/trozedazi.h"

#include <benchmark/benchmark.h>

namespace {
void BM_CreateLabels(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TROZedazi report;
        for (int i = 0; i < count; ++i)
            CreatePrintable<TKZLabel>(report.Bands(i % BandCount));
        benchmark::DoNotOptimize(report.DataBand()->Objects().Count());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_CreateLabels)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void BM_AssignReport(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    TROZedazi source;
    for (int i = 0; i < count; ++i)
        CreatePrintable<TKZLabel>(source.Bands(i % BandCount))->SetText(QStringLiteral("text"));
    for (auto _ : state) {
        TROZedazi copy;
        copy.Assign(source);
        benchmark::DoNotOptimize(copy.DataBand()->Objects().Count());
    }
}
BENCHMARK(BM_AssignReport)->Arg(256)->Arg(2048);
} // namespace
