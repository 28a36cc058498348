/*
 * Accumulates MIN, MAX, SUM, AVERAGE and COUNT values of report fields and reads them back as
 * expression values. TKZStat collects one field's values through Take, and TKZStats keeps the
 * accumulators of one level, one per field and condition. The Aggregates functions find aggregate
 * calls in a token list and turn an accumulator into the value a call reads. Summable fields are
 * collected as numbers, date-time fields as date-time values, and other types are only counted.
 */
#include "expr/aggregates.h"

#include "expr/functions_field_types.h"
#include "expr/functions_format.h"

#include <cmath>

namespace {

// Each conditional form is its plain form plus "EX"; BaseName relies on this and strips two
// characters.
const QStringList kPlainAggregates = {QStringLiteral("MIN"), QStringLiteral("MAX"),
                                      QStringLiteral("SUM"), QStringLiteral("AVERAGE"),
                                      QStringLiteral("COUNT")};
const QStringList kConditionalAggregates = {QStringLiteral("MINEX"), QStringLiteral("MAXEX"),
                                            QStringLiteral("SUMEX"), QStringLiteral("AVERAGEEX"),
                                            QStringLiteral("COUNTEX")};

// Record sets print numbers with "."; texts typed in the locale's form count too.
double NumberOrZero(const QString &text)
{
    // The "." form is tried first, then the locale's form. Unparseable text adds 0, but Take has
    // already counted it.
    const QString t = text.trimmed();
    if (const auto v = expr::ParseNumber(t))
        return *v;
    return KzFormat::LocaleTextToFloat(t).value_or(0);
}

QString BaseName(const QString &function)
{
    return kConditionalAggregates.contains(function) ? function.chopped(2) : function;
}

} // namespace

void TKZStat::Reset()
{
    Sum = 0;
    Min = 0;
    Max = 0;
    Count = 0;
    NullField = true;
}

void TKZStat::Take(const QString &text, bool isNull, int fieldType)
{
    // Only a null value with blank text is skipped; a null that still has text is counted.
    if (isNull && text.trimmed().isEmpty())
        return;
    ++Count;
    // The first value seeds Sum, Min and Max, so Min does not stay at its reset 0. Values 5 then 3
    // give Min 3, Max 5 and Sum 8.
    const bool first = NullField;
    if (FieldTypes::IsSummable(fieldType)) {
        const double value = NumberOrZero(text);
        if (first) {
            Sum = Min = Max = value;
        } else {
            // An auto-increment's sum means nothing; it keeps the first value.
            if (fieldType != ftAutoInc)
                Sum += value;
            Min = std::min(Min, value);
            Max = std::max(Max, value);
        }
        NullField = false;
    } else if (FieldTypes::IsDateTime(fieldType)) {
        // For date-time fields Sum is left alone, and unparseable text counts as 0.
        const double value = KzFormat::TextToDateTime(text).value_or(0);
        if (first) {
            Min = Max = value;
        } else {
            Min = std::min(Min, value);
            Max = std::max(Max, value);
        }
        NullField = false;
    }
}

TKZStat &TKZStats::Add(TROZedazi *report, const QString &field, const QString &condition,
                       TKZComponent *component)
{
    // Matches the field with case, unlike Find. An existing accumulator is returned without taking
    // the new component.
    for (const auto &item : FItems) {
        if (item->Field == field && item->Condition == condition)
            return *item;
    }
    auto stat = std::make_unique<TKZStat>();
    stat->OwnReport = report;
    stat->Field = field;
    stat->Condition = condition;
    stat->Component = component;
    FItems.push_back(std::move(stat));
    return *FItems.back();
}

TKZStat *TKZStats::Find(const QString &field, const QString &condition) const
{
    for (const auto &item : FItems) {
        if (item->Field.compare(field, Qt::CaseInsensitive) == 0 && item->Condition == condition)
            return item.get();
    }
    return nullptr;
}

void TKZStats::ResetAll()
{
    for (const auto &item : FItems)
        item->Reset();
}

namespace Aggregates {

bool IsAggregateFunction(const QString &name)
{
    return kPlainAggregates.contains(name) || kConditionalAggregates.contains(name);
}

bool IsConditionalAggregate(const QString &name)
{
    return kConditionalAggregates.contains(name);
}

std::vector<FoundCall> FindAggregateCalls(const TokenList &tokens)
{
    std::vector<FoundCall> calls;
    const size_t n = tokens.size();
    // A call needs at least four tokens from i: the name, "(", one token and ")". The scan goes on
    // from i + 1, so a call nested in another's argument, as in SUM(MAX(x)), is found as well.
    for (size_t i = 0; i + 3 < n; ++i) {
        if (!IsAggregateFunction(tokens[i].Text) || tokens[i + 1].Text != QStringLiteral("("))
            continue;
        FoundCall call;
        call.Function = tokens[i].Text;
        QString *target = &call.FirstArgument;
        // Only a comma at depth 1 splits the arguments, and only the first one; later commas fall
        // through into the condition's text.
        int depth = 1;
        bool closed = false;
        for (size_t j = i + 2; j < n; ++j) {
            const TokenListEntry &t = tokens[j];
            if (t.Text == QStringLiteral("("))
                ++depth;
            else if (t.Text == QStringLiteral(")") && --depth == 0) {
                closed = true;
                break;
            }
            if (depth == 1 && t.Text == QStringLiteral(",") && !call.HasSecondArgument) {
                call.HasSecondArgument = true;
                target = &call.Condition;
                continue;
            }
            // String tokens are wrapped in quotes unless they already carry them, so the joined
            // argument keeps them as quoted literals.
            const bool isString = t.Kind == expr::kindString || t.Kind == expr::kindWideString;
            const bool quoted =
                t.Text.size() >= 2 && t.Text.startsWith(u'\'') && t.Text.endsWith(u'\'');
            *target += isString && !quoted ? u'\'' + t.Text + u'\'' : t.Text;
        }
        // A call whose parentheses never close is dropped.
        if (!closed)
            continue;
        call.Condition = call.Condition.trimmed();
        calls.push_back(call);
    }
    return calls;
}

std::optional<expr::ExprValue> ReadAggregate(const QString &function, const TKZStat &stat,
                                             int fieldType)
{
    const QString base = BaseName(function);
    // COUNT answers for every field type, with 0 before any value.
    if (base == QStringLiteral("COUNT"))
        return expr::ExprValue{QString::number(stat.Count), expr::kindInteger};
    // For date-time fields only MIN and MAX answer; SUM and AVERAGE return nullopt, which leaves
    // the name in place.
    if (FieldTypes::IsDateTime(fieldType)) {
        if (base == QStringLiteral("MIN"))
            return expr::ExprValue{KzFormat::DateTimeToText(stat.Min), expr::kindString};
        if (base == QStringLiteral("MAX"))
            return expr::ExprValue{KzFormat::DateTimeToText(stat.Max), expr::kindString};
        return std::nullopt;
    }
    if (!FieldTypes::IsSummable(fieldType))
        return std::nullopt;
    // A summable field with no value taken yet reads as "0" for every function.
    if (stat.NullField || stat.Count == 0)
        return expr::ExprValue{QStringLiteral("0"), expr::kindInteger};
    if (fieldType == ftAutoInc &&
        (base == QStringLiteral("SUM") || base == QStringLiteral("AVERAGE")))
        return expr::ExprValue{QStringLiteral("'[Cannot calculate this for AutoInc field]'"),
                               expr::kindString};
    double value = 0;
    if (base == QStringLiteral("SUM"))
        value = stat.Sum;
    else if (base == QStringLiteral("AVERAGE"))
        value = stat.Sum / stat.Count;
    else if (base == QStringLiteral("MIN"))
        value = stat.Min;
    else
        value = stat.Max;
    // Integral values below 1e18 print without a fraction, so 12.0 gives "12" while 2.5 goes
    // through FormatNumber; the kind stays float either way.
    const bool whole =
        std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18;
    const QString text =
        whole ? QString::number(static_cast<long long>(value)) : expr::FormatNumber(value);
    return expr::ExprValue{text, expr::kindFloat};
}

} // namespace Aggregates
