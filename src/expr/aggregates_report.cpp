// The aggregates' link to the report: the five per-level collections, filling
// from the current record, and finding the calls before formatting starts.
#include "data/report_data_source.h"
#include "expr/aggregates.h"
#include "expr/evaluator.h"
#include "expr/functions_format.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/recordset.h"

namespace {

// Any level other than the four named, ctReport included, maps to the summary slot.
std::shared_ptr<TKZStats> &Slot(TROZedazi &report, int calcType)
{
    switch (calcType) {
    case ctPage:
        return report.PageStats;
    case ctGroup:
        return report.Group1Stats;
    case ctSubGroup1:
        return report.Group2Stats;
    case ctSubGroup2:
        return report.Group3Stats;
    default:
        return report.SummaryStats;
    }
}

// Components that are not expressions, such as the report, bands and check boxes, belong to the
// report level.
int CalcTypeOf(const TKZComponent *component)
{
    const auto *expression = dynamic_cast<const TKZExpression *>(component);
    return expression ? expression->CalcType() : ctReport;
}

// Whether a condition lets the record in: empty and "false" do not, "true"
// and numbers above zero do; anything else is the template's fault.
bool ConditionHolds(TROZedazi &report, const QString &value, const TKZComponent *component)
{
    // "0" and "-1" keep the record out, "0.5" lets it in, and text such as "abc" goes to
    // RaiseDataError with the component's prefix.
    const QString t = value.trimmed();
    if (t.isEmpty() || t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    auto number = expr::ParseNumber(t);
    if (!number)
        number = KzFormat::LocaleTextToFloat(t);
    if (!number)
        report.RaiseDataError(expr::FailurePrefix(report, component) +
                              QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return *number > 0;
}

struct SearchedText
{
    QString Text;
    int CalcType;
    TKZComponent *Component;
};

// A visible object contributes its expression text (for expressions only), its OnPrint and its
// highlight condition, all at its own level. A check box without a source adds both conditions at
// the report level.
void AddObjectTexts(std::vector<SearchedText> &texts, TKZPrintable *object, bool inBand)
{
    auto *checkbox = dynamic_cast<TKZDBCheckbox *>(object);
    if (object->Visible()) {
        const int calcType = CalcTypeOf(object);
        if (auto *expression = dynamic_cast<TKZExpression *>(object))
            texts.push_back({expression->Text(), calcType, object});
        texts.push_back({object->OnPrint(), calcType, object});
        texts.push_back({object->HighlightCondition(), calcType, object});
    }
    // Conditions of band check boxes count even while the box is hidden.
    if (checkbox && checkbox->Source().isEmpty() && (inBand || object->Visible())) {
        texts.push_back({checkbox->ConditionTrue(), ctReport, object});
        texts.push_back({checkbox->ConditionFalse(), ctReport, object});
    }
}

std::vector<SearchedText> SearchedTexts(TROZedazi &report)
{
    // Group and subgroup expressions and band highlight conditions are searched at the report
    // level.
    std::vector<SearchedText> texts = {
        {report.GroupExpression(), ctReport, &report},
        {report.SubgroupExpression1(), ctReport, &report},
        {report.SubgroupExpression2(), ctReport, &report},
    };
    for (int i = 0; i < BandCount; ++i) {
        TKZBand *band = report.Bands(i);
        texts.push_back({band->HighlightCondition(), ctReport, band});
        for (const auto &object : band->Objects())
            AddObjectTexts(texts, object.get(), true);
    }
    for (const auto &object : report.Objects())
        AddObjectTexts(texts, object.get(), false);
    return texts;
}

// The embedded "<<<...>>>" expressions of a text, or the whole text.
QStringList ExpressionsOf(QString text)
{
    // Each pass takes the first "<<<" and the first ">>>" and then removes every copy of that
    // marker, so the next pass finds the following pair: "a<<<SUM(x)>>>b<<<y>>>" gives "SUM(x)"
    // and "y". A ">>>" before the first "<<<" ends the search.
    QStringList expressions;
    for (;;) {
        const qsizetype open = text.indexOf(QStringLiteral("<<<"));
        const qsizetype close = text.indexOf(QStringLiteral(">>>"));
        if (open < 0 || close < 0 || close < open)
            break;
        const QString marker = text.mid(open, close + 3 - open);
        expressions << marker.mid(3, marker.size() - 6);
        text.replace(marker, QString());
    }
    // Text without a complete marker pair is taken as one expression.
    if (expressions.isEmpty())
        expressions << text;
    return expressions;
}

} // namespace

void TKZStat::Fill()
{
    // An accumulator without a report collects nothing.
    if (!OwnReport)
        return;
    TROZedazi &report = *OwnReport;
    if (!Condition.isEmpty() && Component) {
        // The condition is evaluated at the level of the component that holds the call.
        const QString value = report.ExpressionValue(CalcTypeOf(Component), Condition, Component);
        if (!ConditionHolds(report, value, Component))
            return;
    }
    // Every record of a record set: its field is looked up once for all three.
    if (!IsListKind(report.DataSourceType()) && report.Dataset) {
        RecordField &field = report.Dataset->FieldByName(Field);
        Take(ReportDataSource(report).DatasetFieldValue(field), field.IsNull(), field.DataType());
        return;
    }
    // List sources and reports without a dataset look the field up by name on each call.
    Take(report.DSFieldValue(Field), report.DSFieldIsNull(Field), report.DSFieldDataType(Field));
}

void TKZStats::FillAll()
{
    for (const auto &item : FItems)
        item->Fill();
}

namespace Aggregates {

TKZStats *StatsOf(const TROZedazi &report, int calcType)
{
    // The const_cast only lets Slot be shared; nothing is created here, so a level not yet created
    // yields null.
    return Slot(const_cast<TROZedazi &>(report), calcType).get();
}

TKZStats &EnsureStatsOf(TROZedazi &report, int calcType)
{
    auto &slot = Slot(report, calcType);
    if (!slot)
        slot = std::make_shared<TKZStats>();
    return *slot;
}

void ResetLevel(TROZedazi &report, int calcType)
{
    if (TKZStats *stats = StatsOf(report, calcType))
        stats->ResetAll();
}

void FillAll(TROZedazi &report)
{
    // Walks the level numbers from ctReport to ctSubGroup2, skipping each level whose collection
    // was never created.
    for (int level = ctReport; level <= ctSubGroup2; ++level) {
        if (TKZStats *stats = StatsOf(report, level))
            stats->FillAll();
    }
}

} // namespace Aggregates

// Registers an accumulator for each aggregate call whose first argument is exactly FieldName,
// ignoring case, in any searched text, at that text's level. The upper-case contains checks only
// skip texts and calls quickly. Conditional forms without a second argument are skipped, and the
// field is stored as given.
void TROZedazi::PrepareAggregates(const QString &FieldName)
{
    const QString field = FieldName.toUpper();
    for (const auto &searched : SearchedTexts(*this)) {
        if (!searched.Text.toUpper().contains(field))
            continue;
        for (const QString &expression : ExpressionsOf(searched.Text)) {
            for (const auto &call : Aggregates::FindAggregateCalls(BuildTokenList(expression))) {
                if (!call.FirstArgument.toUpper().contains(field))
                    continue;
                if (Aggregates::IsConditionalAggregate(call.Function) && !call.HasSecondArgument)
                    continue;
                if (call.FirstArgument.compare(FieldName, Qt::CaseInsensitive) == 0)
                    Aggregates::EnsureStatsOf(*this, searched.CalcType)
                        .Add(this, FieldName, call.Condition, searched.Component);
            }
        }
    }
}
