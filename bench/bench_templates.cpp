// Opening a report starts with loading its template: text blocks are found
// one after the other and every object is named unless its name is free.
#include "model/class_registry.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/input_limits.h"
#include "templates/templatereader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// A report with `count` labels spread over the data and group bands.
QString WriteTemplate(const QTemporaryDir &dir, int count, const QString &format)
{
    TROZedazi report;
    for (int i = 0; i < count; ++i) {
        auto *label = static_cast<TKZLabel *>(
            CreateObject(QStringLiteral("TKZLabel"), report.Bands(i % 2 ? biData : biGroupHeader)));
        label->SetText(QStringLiteral("Label text number %1").arg(i));
        label->SetLeftMM(static_cast<float>(i % 180));
        label->SetWidthMM(20);
        label->SetHeightMM(5);
    }
    report.SetFormat(format);
    const QString path = dir.filePath(QStringLiteral("bench-%1-%2.dtt").arg(format).arg(count));
    report.SaveTemplate(path);
    return path;
}

void LoadTemplateBench(benchmark::State &state, const QString &format)
{
    QTemporaryDir dir;
    const QString path = WriteTemplate(dir, static_cast<int>(state.range(0)), format);
    for (auto _ : state) {
        TROZedazi report;
        QStringList errors;
        report.LoadTemplate(path, errors);
        benchmark::DoNotOptimize(errors);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadTextTemplate(benchmark::State &state)
{
    LoadTemplateBench(state, QStringLiteral("Text"));
}
BENCHMARK(BM_LoadTextTemplate)->Arg(10)->Arg(200)->Arg(2000)->Arg(20000);

void BM_LoadBinaryTemplate(benchmark::State &state)
{
    LoadTemplateBench(state, QStringLiteral("Binary"));
}
BENCHMARK(BM_LoadBinaryTemplate)->Arg(10)->Arg(200)->Arg(2000)->Arg(20000);

// The fuzzing seeds are text templates of the sizes users write (1.5 to 4 KB,
// a few dozen objects): the per-load costs (report set-up, naming, property
// look-up) show here rather than the per-object ones.
void BM_LoadSeedTemplates(benchmark::State &state)
{
    const QDir seeds(QStringLiteral(FSC_SOURCE_DIR "/tests/fuzz/corpus/template_text"));
    std::vector<QByteArray> templates;
    for (const QString &name : seeds.entryList(QDir::Files, QDir::Name)) {
        QFile file(seeds.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            templates.push_back(file.readAll());
    }
    if (templates.empty()) {
        state.SkipWithError("no seed templates");
        return;
    }
    for (auto _ : state) {
        for (const QByteArray &bytes : templates) {
            TROZedazi report;
            QStringList errors;
            TemplateReader(report, &errors).LoadBytes(bytes, QStringLiteral("seed.dtt"));
            benchmark::DoNotOptimize(errors);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(templates.size()));
}
BENCHMARK(BM_LoadSeedTemplates);

// A hostile text template of a million objects (about 25 MB): refused by the
// object limit before anything is created.
void BM_RefuseMillionObjects(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("million.dtt"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("object TROZedazi\r\n  EngineVersion = '3.0.0.6'\r\nend\r\n");
        for (int i = 0; i < 1000000; ++i)
            file.write(QStringLiteral("object L%1: TKZLabel\r\nend\r\n").arg(i).toLatin1());
    }
    for (auto _ : state) {
        TROZedazi report;
        QStringList errors;
        try {
            report.LoadTemplate(path, errors);
            state.SkipWithError("not refused");
        } catch (const LimitExceeded &) {
        }
    }
}
BENCHMARK(BM_RefuseMillionObjects)->Unit(benchmark::kMillisecond);

void BM_GetAsText(benchmark::State &state)
{
    QTemporaryDir dir;
    TROZedazi report;
    QStringList errors;
    report.LoadTemplate(WriteTemplate(dir, static_cast<int>(state.range(0)), "Text"), errors);
    for (auto _ : state)
        benchmark::DoNotOptimize(report.GetAsText());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetAsText)->Arg(200)->Arg(2000);

} // namespace
