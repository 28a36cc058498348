// Evaluates arbitrary texts with the real function library and system
// variables, on behalf of an expression object of a report bound to a small
// in-memory record set: date masks, number spelling, text, file, data and
// report functions. Input: the first byte picks the calculation type; then
// the expression, optionally a line "----" and a display mask.
#include "model/engine_state.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/memory_recordset.h"

#include <QDate>
#include <QGuiApplication>
#include <QVariant>
#include <cstddef>
#include <cstdint>

namespace {

struct Fixture
{
    TROZedazi report;
    std::shared_ptr<MemoryRecordSet> data = std::make_shared<MemoryRecordSet>();
    TKZExpression *expression = nullptr;

    Fixture()
    {
        report.SetDataSourceType(dstODBC);
        data->SetFieldDefs({{QStringLiteral("Name"), ftString, 20},
                            {QStringLiteral("Amount"), ftFloat, 0},
                            {QStringLiteral("Day"), ftDate, 0},
                            {QStringLiteral("Paid"), ftBoolean, 0}});
        data->AppendRow({QStringLiteral("Ann"), 12.5, QDate(2024, 2, 29), true});
        data->AppendRow({QStringLiteral("Bob "), -3.0, QDate(1999, 12, 31), false});
        data->AppendRow({QVariant(), 1e9, QVariant(), QVariant()});
        data->Open();
        data->First();
        report.Dataset = data;
        report.RecNo = 1;
        expression = CreatePrintable<TKZExpression>(report.Bands(biData));
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture fixture;
    if (size < 1)
        return 0;
    const int calcType = data[0] % 5;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    const qsizetype split = text.indexOf(QLatin1String("\n----\n"));
    TKZExpression &expression = *fixture.expression;
    expression.SetCalcType(calcType);
    expression.SetText(split < 0 ? text : text.left(split));
    expression.SetMask(split < 0 ? QString() : text.mid(split + 6));
    try {
        fixture.report.ExpressionValue(calcType, expression.Text(), &expression);
    } catch (const FscError &) {
    }
    try {
        expression.GetValue();
    } catch (const FscError &) {
    }
    try {
        fixture.report.ParseCondition(expression.Text(), &expression);
    } catch (const FscError &) {
    }
    return 0;
}
