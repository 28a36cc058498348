// Functions that read the report's data source: field values, null tests,
// query parameters, one-value queries and the aggregates.
#include "data/report_data_source.h"
#include "expr/aggregates.h"
#include "expr/evaluator.h"
#include "expr/functions.h"
#include "expr/functions_field_types.h"
#include "model/trozedazi.h"
#include "platform/recordset.h"

using expr::EvaluationContext;
using expr::FunctionCall;
using expr::FunctionResult;

namespace Functions {
namespace {

// Field arguments are taken as written, else without their quotes; the
// strict form also tries a second pair of quotes. Gives the first thing
// `find` gives for one of these names.
template <class Find>
auto ResolveField(const QString &argument, bool strict, Find find) -> decltype(find(argument))
{
    // The strict form rejects an empty argument and a lone quote before any lookup is made.
    if (strict && (argument.isEmpty() || argument == QStringLiteral("'")))
        return {};
    if (auto found = find(argument))
        return found;
    QString name = Dequote(argument);
    if (auto found = find(name))
        return found;
    // Strict example: "''Qty''" is tried as written, then as "'Qty'", then as "Qty"; the
    // non-strict form stops after one pair is removed and returns an empty result.
    if (strict)
        return find(Dequote(name));
    return {};
}

std::optional<QString> FieldName(TROZedazi &report, const QString &argument, bool strict)
{
    return ResolveField(argument, strict, [&report](const QString &name) {
        // Returns the spelling that matched, so an argument "'Qty'" can resolve to the name "Qty".
        return report.DSFieldExists(name) ? std::optional<QString>(name) : std::nullopt;
    });
}

// A value of a field or parameter as the language carries it: strings
// escaped and quoted so that they stay one value.
FunctionResult TypedValue(const QString &text, int type)
{
    // Only string kinds are escaped: a field holding O'Hara becomes "'O''Hara'", while numbers
    // pass through unquoted.
    const int kind = FieldTypes::KindOf(type);
    if (kind == expr::kindString)
        return Value(EscapeAndQuote(text), kind);
    return Value(text, kind);
}

// Data-source errors (an unknown field, a failed query) leave the call in place.
template <class Body> FunctionResult Guarded(const EvaluationContext &context, Body body)
{
    if (!context.Report)
        return Fails();
    try {
        return body(*context.Report);
    } catch (const expr::ExpressionFailure &) {
        throw;
    } catch (const FscError &) {
        return Fails();
    }
}

FunctionResult FieldText(const QString &text, int type)
{
    // Blank field text is returned as written with kind 1, so it is never quoted into a string
    // value.
    if (text.trimmed().isEmpty())
        return Value(text, expr::kindSymbol);
    return TypedValue(text, type);
}

// The record-set field a FIELDVAL argument names. A text's call finds it
// once and keeps it while the record set's fields and the argument stay.
RecordField *DatasetFieldOf(const FunctionCall &call, const TROZedazi &report,
                            const ReportDataSource &source, const QString &argument)
{
    const RecordSet *set = report.Dataset.get();
    expr::CallMemory *memory = call.Memory;
    // The kept field is reused only when memory, record set, field, fields stamp and argument all
    // still agree.
    if (memory && set && memory->Field && memory->FieldsStamp == set->FieldsStamp() &&
        memory->FieldArgument == argument)
        return memory->Field;
    RecordField *field = ResolveField(
        argument, true, [&source](const QString &name) { return source.DatasetField(name); });
    // Only a found field is remembered, so a failed lookup is repeated on the next evaluation.
    if (memory && set && field)
        *memory = {set->FieldsStamp(), argument, field};
    return field;
}

FunctionResult FieldVal(EvaluationContext &context, const FunctionCall &call)
{
    return Guarded(context, [&](TROZedazi &report) {
        // value(0) gives an empty text when there are no arguments, which the strict lookup then
        // rejects.
        const QString &argument = call.Arguments.value(0);
        // A record-set field is looked up once for its type and its text.
        if (!IsListKind(report.DataSourceType())) {
            const ReportDataSource source(report);
            RecordField *field = DatasetFieldOf(call, report, source, argument);
            if (!field)
                return Fails();
            const int type = field->DataType();
            // Fields whose type cannot be shown leave the call in the text rather than producing a
            // value.
            if (!FieldTypes::IsShowable(type))
                return Fails();
            return FieldText(source.DatasetFieldValue(*field), type);
        }
        const auto name = FieldName(report, argument, true);
        if (!name)
            return Fails();
        const int type = report.DSFieldDataType(*name);
        if (!FieldTypes::IsShowable(type))
            return Fails();
        return FieldText(report.DSFieldValue(*name), type);
    });
}

FunctionResult IsNull(EvaluationContext &context, const FunctionCall &call)
{
    return Guarded(context, [&](TROZedazi &report) {
        const auto name = FieldName(report, call.Arguments.value(0), true);
        if (!name)
            return Fails();
        const bool null = report.DSFieldIsNull(*name);
        return Value(null ? QStringLiteral("True") : QStringLiteral("False"), expr::kindSymbol);
    });
}

FunctionResult FieldExists(EvaluationContext &context, const FunctionCall &call)
{
    return Guarded(context, [&](TROZedazi &report) {
        const QString &argument = call.Arguments.value(0);
        // An empty or lone-quote argument leaves the call unevaluated, while a name that is not
        // found gives False instead of failing.
        if (argument.isEmpty() || argument == QStringLiteral("'"))
            return Fails();
        const bool exists = FieldName(report, argument, true).has_value();
        return Value(exists ? QStringLiteral("True") : QStringLiteral("False"), expr::kindSymbol);
    });
}

FunctionResult Nvl(EvaluationContext &context, const FunctionCall &call)
{
    if (call.Arguments.size() < 2)
        return Fails();
    return Guarded(context, [&](TROZedazi &report) {
        // Non-strict lookup: at most one pair of quotes is removed from the field argument.
        const auto name = FieldName(report, call.Arguments[0], false);
        if (!name)
            return Fails();
        if (report.DSFieldIsNull(*name))
            return Value(call.Arguments[1], expr::kindSymbol);
        return TypedValue(report.DSFieldValue(*name), report.DSFieldDataType(*name));
    });
}

// "select ..." or a leading comment followed by a select.
bool IsQueryText(const QString &sql)
{
    const QString t = sql.trimmed().toLower();
    if (t.startsWith(QStringLiteral("select")))
        return true;
    const qsizetype close = t.indexOf(QStringLiteral("*/"));
    return t.startsWith(QStringLiteral("/*")) && close >= 2 &&
           t.indexOf(QStringLiteral("select"), 4) >= 4;
}

FunctionResult ParamVal(EvaluationContext &context, const FunctionCall &call)
{
    return Guarded(context, [&](TROZedazi &report) {
        const QString &name = call.Arguments.value(0);
        // Parameters are read only when the data source's name is query text and a record set
        // exists.
        if (name.isEmpty() || !IsQueryText(report.DSName()) || !report.Dataset)
            return Fails();
        RecordSetParam *param = report.Dataset->FindParam(name);
        if (!param)
            return Fails();
        if (param->DataType == ftBoolean && report.Dataset->Engine() == RecordSetEngine::ADO) {
            // A null ADO Boolean parameter reads as False.
            const bool on = !param->IsNull() && param->Value.toBool();
            return Value(on ? QStringLiteral("True") : QStringLiteral("False"), expr::kindSymbol);
        }
        return TypedValue(param->AsString(), param->DataType);
    });
}

FunctionResult QueryRes(EvaluationContext &context, const FunctionCall &call)
{
    return Guarded(context, [&](TROZedazi &report) {
        // QueryFirstValue sets type through the reference, and that type chooses whether the text
        // gets quoted.
        int type = ftUnknown;
        const QString text = report.QueryFirstValue(call.Arguments.value(0), type);
        return TypedValue(text, type);
    });
}

FunctionResult Aggregate(EvaluationContext &context, const FunctionCall &call)
{
    const bool conditional = Aggregates::IsConditionalAggregate(call.Name);
    // The conditional forms get their arguments unevaluated, the field first and the condition
    // second, so both must be present.
    const QStringList &arguments = conditional ? call.RawArguments : call.Arguments;
    if (conditional && arguments.size() < 2)
        return Fails();
    return Guarded(context, [&](TROZedazi &report) {
        const TKZStats *stats = Aggregates::StatsOf(report, context.CalcType);
        const auto name = FieldName(report, arguments.value(0), false);
        const QString condition = conditional ? arguments[1].trimmed() : QString();
        // Unknown field names are only noted while the data source is active; evaluation goes on
        // either way.
        if (!name && report.IsDSActive())
            expr::NoteGotPast(context, QStringLiteral("%1: '%2' is not a field of the data source")
                                           .arg(call.Name, arguments.value(0).trimmed()));
        const TKZStat *stat = stats && name ? stats->Find(*name, condition) : nullptr;
        // Without stats, a resolved field or a matching accumulator, the name stays in the text
        // and its arguments are consumed.
        if (!stat)
            return expr::FunctionResult::NameOnly();
        const auto value =
            Aggregates::ReadAggregate(call.Name, *stat, report.DSFieldDataType(stat->Field));
        if (!value)
            return expr::FunctionResult::NameOnly();
        return Value(value->Text, value->Kind);
    });
}

// All ten aggregate names share one handler, which tells them apart by call.Name.
const Entry kData[] = {
    {"FIELDVAL", FieldVal}, {"ISNULL", IsNull},     {"FIELDEXISTS", FieldExists},
    {"NVL", Nvl},           {"PARAMVAL", ParamVal}, {"QUERYRES", QueryRes},
    {"MIN", Aggregate},     {"MAX", Aggregate},     {"SUM", Aggregate},
    {"AVERAGE", Aggregate}, {"COUNT", Aggregate},   {"MINEX", Aggregate},
    {"MAXEX", Aggregate},   {"SUMEX", Aggregate},   {"AVERAGEEX", Aggregate},
    {"COUNTEX", Aggregate},
};

} // namespace

std::span<const Entry> DataFunctions()
{
    // The span refers to the static table, so it remains valid for the rest of the program.
    return kData;
}

} // namespace Functions
