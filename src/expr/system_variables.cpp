// System variables of the expression language: report properties, page
// geometry and the formatter's record counters.
#include "data/path_resolution.h"
#include "expr/function_library.h"
#include "expr/functions.h"
#include "expr/functions_format.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <QHash>
#include <cmath>

using expr::EvaluationContext;
using expr::ExprValue;

namespace {

ExprValue Text(const QString &text)
{
    return {text, expr::kindString};
}

ExprValue Integer(qint64 value)
{
    return {QString::number(value), expr::kindInteger};
}

// The record number of the evaluation's level.
int LevelRecordNumber(const TROZedazi &report, int calcType)
{
    // The report level, and any level not listed here, gives the overall record number.
    switch (calcType) {
    case ctPage:
        return report.PageRecNo;
    case ctGroup:
        return report.Group1RecNo;
    case ctSubGroup1:
        return report.Group2RecNo;
    case ctSubGroup2:
        return report.Group3RecNo;
    default:
        return report.RecNo;
    }
}

// Takes the object itself if it is a band, otherwise its owner if that is a band. The result is -1
// for a null object or when neither is a band.
int BandIndexOf(const TKZPrintable *object)
{
    if (const auto *band = dynamic_cast<const TKZBand *>(object))
        return band->BandIndex();
    if (object) {
        if (const auto *band = dynamic_cast<const TKZBand *>(object->Owner()))
            return band->BandIndex();
    }
    return -1;
}

// Objects in group bands count their group even at the report level.
int GroupLevelOf(int bandIndex)
{
    // Header and totals bands of a group map to that group's level. Other bands, and -1, stay at
    // report level.
    switch (bandIndex) {
    case biGroupHeader:
    case biGroupTotals:
        return ctGroup;
    case biSubGroup1Header:
    case biSubGroup1Totals:
        return ctSubGroup1;
    case biSubGroup2Header:
    case biSubGroup2Totals:
        return ctSubGroup2;
    default:
        return ctReport;
    }
}

// The level chosen here is written back into the caller's context, because the context is taken by
// reference. At page level, this gives the page record number rather than a group number. At
// report level outside any group band, it gives 0.
ExprValue GroupNumber(EvaluationContext &context)
{
    if (context.CalcType == ctReport)
        context.CalcType = GroupLevelOf(BandIndexOf(context.Object));
    const TROZedazi &report = *context.Report;
    switch (context.CalcType) {
    case ctPage:
        return Integer(report.PageRecNo);
    case ctGroup:
        return Integer(report.Group1Number);
    case ctSubGroup1:
        return Integer(report.Group2Number);
    case ctSubGroup2:
        return Integer(report.Group3Number);
    default:
        return Integer(0);
    }
}

// DATE and TIME follow the mask of the expression object that asks.
ExprValue Today(EvaluationContext &context, bool time)
{
    const double now = KzFormat::DateTimeNow();
    const auto *expression = dynamic_cast<const TKZExpression *>(context.Object);
    QString text;
    // When the object has a mask, DATE and TIME both give the same masked text, so the time flag
    // only matters without a mask. Without a mask, DATE drops the fractional part of the date-time
    // before formatting.
    if (expression && !expression->Mask().isEmpty())
        text = KzFormat::FormatDateTimeMask(expression->Mask(), now);
    else
        text = time ? KzFormat::TimeToText(now) : KzFormat::DateToText(std::trunc(now));
    // The result is quoted so that later passes keep it as one text.
    return Text(Functions::Quote(text));
}

ExprValue DatabaseName(TROZedazi &report)
{
    // Folder and text-file sources are resolved relative to the template file's name. Any other
    // source type returns the name as stored.
    if (report.DataSourceType() == dstFolderAndFile)
        return Text(ResolveFolderPath(report.DBName(), report.TemplateFileName));
    if (report.DataSourceType() == dstTextFile)
        return Text(ResolveFilePath(report.DBName(), report.TemplateFileName));
    return Text(report.DBName());
}

using Variable = ExprValue (*)(EvaluationContext &);

const QHash<QString, Variable> &Variables()
{
    // The table is built once. Keys are upper case and lookups are exact, so "date" finds nothing.
    // RECORDNUMBER and GROUPRECORDNUMBER give the same value.
    static const QHash<QString, Variable> table = {
        {"DATABASENAME", [](EvaluationContext &c) { return DatabaseName(*c.Report); }},
        {"DATASETNAME", [](EvaluationContext &c) { return Text(c.Report->DSName()); }},
        {"DATE", [](EvaluationContext &c) { return Today(c, false); }},
        {"TIME", [](EvaluationContext &c) { return Today(c, true); }},
        {"FILENAME", [](EvaluationContext &c) { return Text(c.Report->TemplateFileName); }},
        {"RECORDNUMBER",
         [](EvaluationContext &c) { return Integer(LevelRecordNumber(*c.Report, c.CalcType)); }},
        {"GROUPRECORDNUMBER",
         [](EvaluationContext &c) { return Integer(LevelRecordNumber(*c.Report, c.CalcType)); }},
        {"GROUP1RECORDNUMBER", [](EvaluationContext &c) { return Integer(c.Report->Group1RecNo); }},
        {"GROUP2RECORDNUMBER", [](EvaluationContext &c) { return Integer(c.Report->Group2RecNo); }},
        {"GROUP3RECORDNUMBER", [](EvaluationContext &c) { return Integer(c.Report->Group3RecNo); }},
        {"GROUPNUMBER", GroupNumber},
        {"PAGEHEIGHT", [](EvaluationContext &c) { return Integer(c.Report->HeightPix()); }},
        {"PAGEWIDTH", [](EvaluationContext &c) { return Integer(c.Report->WidthPix()); }},
        {"LEFTMARGIN", [](EvaluationContext &c) { return Integer(c.Report->LeftMarginPix()); }},
        {"RIGHTMARGIN", [](EvaluationContext &c) { return Integer(c.Report->RightMarginPix()); }},
        {"TOPMARGIN", [](EvaluationContext &c) { return Integer(c.Report->TopMarginPix()); }},
        {"BOTTOMMARGIN", [](EvaluationContext &c) { return Integer(c.Report->BottomMarginPix()); }},
        {"PAGERECORDNUMBER", [](EvaluationContext &c) { return Integer(c.Report->PageRecNo); }},
        {"EMPTYSTR", [](EvaluationContext &) { return Text(QString()); }},
        {"RECORDCOUNT", [](EvaluationContext &c) { return Integer(c.Report->RecordCount); }},
        {"PAGENUMBER", [](EvaluationContext &c) { return Integer(c.Report->CurrentPage); }},
        {"PAGECOUNT",
         [](EvaluationContext &) {
             // Gives the placeholder as a symbol instead of a count.
             return ExprValue{expr::PageCountPlaceholder, expr::kindSymbol};
         }},
        {"REPORTAUTHOR", [](EvaluationContext &c) { return Text(c.Report->Author()); }},
        {"REPORTDESCRIPTION", [](EvaluationContext &c) { return Text(c.Report->Description()); }},
    };
    return table;
}

} // namespace

namespace expr {

std::optional<ExprValue> SystemVariableValue(EvaluationContext &context, const QString &name)
{
    // Every entry dereferences the report, so a context without one answers no variable. A null
    // result also covers unknown names, which leaves the name to the caller.
    if (!context.Report)
        return std::nullopt;
    const auto variable = Variables().constFind(name);
    if (variable == Variables().constEnd())
        return std::nullopt;
    return (*variable)(context);
}

} // namespace expr
