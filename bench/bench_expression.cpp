// Cost of one expression evaluation, as every text object pays it once per
// record, page or group. Two views: through the report (the built-in library
// as it stands) and through the evaluator alone with a library whose
// functions cost next to nothing, which isolates tokenizing, passes and
// argument collection.
#include "expr/aggregates.h"
#include "expr/evaluator.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "sales_report.h"

#include <QMap>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace expr;

namespace {

const char *const Typical[] = {
    "FIELDVAL(Price)",
    "FIELDVAL(Price) * FIELDVAL(Qty)",
    "IIF(FIELDVAL(Qty) > 2, 'many', 'few')",
    "'Total: ' + STR(FIELDVAL(Price))",
    "SUM(Amount)",
    "2 * 3 + 4",
    "'Page ' + STR(PAGENUMBER)",
    "Page <<<PAGENUMBER>>> of <<<PAGECOUNT>>>",
};

QString Dequote(const QString &s)
{
    return s.size() >= 2 && s.startsWith('\'') && s.endsWith('\'') ? s.mid(1, s.size() - 2) : s;
}

std::optional<ExprValue> Variable(EvaluationContext &, const QString &name)
{
    if (name == QLatin1String("PAGENUMBER"))
        return ExprValue{QStringLiteral("3"), kindInteger};
    if (name == QLatin1String("PAGECOUNT"))
        return ExprValue{PageCountPlaceholder, kindSymbol};
    return std::nullopt;
}

FunctionResult Call(EvaluationContext &, const FunctionCall &call)
{
    static const QMap<QString, ExprValue> fields{{"Price", {"12.5", kindFloat}},
                                                 {"Qty", {"3", kindInteger}},
                                                 {"Amount", {"7", kindInteger}}};
    const QStringList &a = call.Arguments;
    if (call.Name == QLatin1String("FIELDVAL")) {
        const auto it = fields.find(a[0]);
        if (it == fields.end())
            return FunctionResult::Unevaluated();
        return {FunctionOutcome::Value, *it};
    }
    if (call.Name == QLatin1String("STR"))
        return FunctionResult::Of(u'\'' + Dequote(a[0]) + u'\'', kindString);
    if (call.Name == QLatin1String("IIF") && a.size() == 3)
        return FunctionResult::Of(a[0] == QLatin1String("True") ? a[1] : a[2], kindSymbol);
    if (call.Name == QLatin1String("SUM"))
        return FunctionResult::Of(QStringLiteral("1234.5"), kindFloat);
    return FunctionResult::Unevaluated();
}

void BM_Evaluator(benchmark::State &state)
{
    const QString expression = QString::fromLatin1(Typical[state.range(0)]);
    state.SetLabel(Typical[state.range(0)]);
    for (auto _ : state) {
        EvaluationContext context;
        ExpressionEvaluator evaluator(context, {&Variable, &Call});
        benchmark::DoNotOptimize(evaluator.ExpressionValue(expression));
    }
}
BENCHMARK(BM_Evaluator)->DenseRange(0, std::size(Typical) - 1);

void BM_Report(benchmark::State &state)
{
    const QString expression = QString::fromLatin1(Typical[state.range(0)]);
    state.SetLabel(Typical[state.range(0)]);
    TROZedazi report;
    for (auto _ : state)
        benchmark::DoNotOptimize(report.ExpressionValue(0, expression, nullptr));
}
BENCHMARK(BM_Report)->DenseRange(0, std::size(Typical) - 1);

// The typical texts of a report as an object in the data band evaluates them
// for each record, through the built-in library and a real record set: the
// cost once a text has been seen.
const char *const PerRecord[] = {
    "FIELDVAL(Price) * 1.2",
    "IIF(FIELDVAL(Qty) > 6, 'many', 'few')",
    "SUM(Price)",
    "FIELDVAL('Qty') * FIELDVAL('Price')",
};

void BM_ReportPerRecord(benchmark::State &state)
{
    const QString expression = QString::fromLatin1(PerRecord[state.range(0)]);
    state.SetLabel(PerRecord[state.range(0)]);
    TROZedazi report;
    report.SetDataSourceType(dstADO);
    auto data = SalesRecords(1000);
    report.Dataset = data;
    auto *object = CreatePrintable<TKZExpression>(report.DataBand());
    object->SetText(expression);
    report.PrepareAggregates(QStringLiteral("Price"));
    for (data->First(); !data->Eof(); data->Next())
        Aggregates::FillAll(report);
    data->First();
    for (auto _ : state) {
        benchmark::DoNotOptimize(report.ExpressionValue(ctReport, expression, object));
        data->Next();
        if (data->Eof())
            data->First();
    }
}
BENCHMARK(BM_ReportPerRecord)->DenseRange(0, std::size(PerRecord) - 1);

// A first evaluation of texts never seen before: no cached token lists.
void BM_EvaluatorUncached(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        const QString expression = QStringLiteral("FIELDVAL(Price) * %1 + FIELDVAL(Qty)").arg(++n);
        EvaluationContext context;
        ExpressionEvaluator evaluator(context, {&Variable, &Call});
        benchmark::DoNotOptimize(evaluator.ExpressionValue(expression));
    }
}
BENCHMARK(BM_EvaluatorUncached);

} // namespace
