#include "expr/functions_format.h"
#include "functions_test_support.h"
#include "report_fixture.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Each call builds a fresh context, so a level written back by one evaluation never carries into
// the next; text "11" of kind 3 renders as "11/3".
QString Variable(TROZedazi &report, const QString &name, int calcType = 0,
                 TKZPrintable *object = nullptr)
{
    expr::EvaluationContext context;
    context.Report = &report;
    context.CalcType = calcType;
    context.Object = object;
    const auto value = expr::SystemVariableValue(context, name);
    return value ? value->Text + u'/' + QString::number(value->Kind) : QStringLiteral("<none>");
}

// Every counter gets a distinct value, so each expected number names its source: 11 is RecNo, 3
// PageRecNo, 4 to 6 the group record numbers, 7 to 9 the group numbers.
TROZedazi &Counted(TROZedazi &report)
{
    report.RecNo = 11;
    report.PageRecNo = 3;
    report.Group1RecNo = 4;
    report.Group2RecNo = 5;
    report.Group3RecNo = 6;
    report.Group1Number = 7;
    report.Group2Number = 8;
    report.Group3Number = 9;
    report.CurrentPage = 2;
    report.RecordCount = 40;
    return report;
}

TEST(SystemVariables, RecordNumbersByCalculationLevel)
{
    TROZedazi report;
    Counted(report);
    struct Case
    {
        const char *name;
        int calcType;
        const char *value;
    };
    // RECORDNUMBER reads RecNo at level 0, PageRecNo at 1 and the group record numbers at 2 to 4,
    // falling back to RecNo (11) at the unknown level 9. GROUPnRECORDNUMBER and PAGERECORDNUMBER
    // read their own counter at any level, and GROUPNUMBER gives 0 at level 0 with no object.
    const Case cases[] = {
        {"RECORDNUMBER", 0, "11/3"},      {"RECORDNUMBER", 1, "3/3"},
        {"RECORDNUMBER", 2, "4/3"},       {"RECORDNUMBER", 3, "5/3"},
        {"RECORDNUMBER", 4, "6/3"},       {"RECORDNUMBER", 9, "11/3"},
        {"GROUPRECORDNUMBER", 2, "4/3"},  {"GROUPRECORDNUMBER", 0, "11/3"},
        {"GROUP1RECORDNUMBER", 0, "4/3"}, {"GROUP2RECORDNUMBER", 1, "5/3"},
        {"GROUP3RECORDNUMBER", 4, "6/3"}, {"PAGERECORDNUMBER", 2, "3/3"},
        {"GROUPNUMBER", 0, "0/3"},        {"GROUPNUMBER", 1, "3/3"},
        {"GROUPNUMBER", 2, "7/3"},        {"GROUPNUMBER", 3, "8/3"},
        {"GROUPNUMBER", 4, "9/3"},        {"PAGENUMBER", 0, "2/3"},
        {"RECORDCOUNT", 0, "40/3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Variable(report, c.name, c.calcType), c.value) << c.name << " " << c.calcType;
}

// At the report level GROUPNUMBER counts the group of the band the object lies in,
// and keeps that level for the rest of the evaluation.
TEST(SystemVariables, GroupNumberFollowsTheObjectsBand)
{
    TROZedazi report;
    Counted(report);
    // Group header and totals give Group1Number (7), the subgroup pairs 8 and 9, and the data band
    // 0.
    const std::pair<int, const char *> bands[] = {
        {biGroupHeader, "7/3"},
        {biGroupTotals, "7/3"},
        {biSubGroup1Header, "8/3"},
        {biSubGroup1Totals, "8/3"},
        {biSubGroup2Header, "9/3"},
        {biSubGroup2Totals, "9/3"},
        {biData, "0/3"},
    };
    for (const auto &[band, value] : bands) {
        // A label inside the band and the band itself must give the same number.
        auto *label = CreatePrintable<TKZExpression>(report.Bands(band));
        EXPECT_EQ(Variable(report, "GROUPNUMBER", 0, label), value) << band;
        EXPECT_EQ(Variable(report, "GROUPNUMBER", 0, report.Bands(band)), value) << band;
    }
    auto *inGroup = CreatePrintable<TKZExpression>(report.GroupTotalsBand());
    expr::EvaluationContext context;
    context.Report = &report;
    context.Object = inGroup;
    expr::SystemVariableValue(context, "GROUPNUMBER");
    // The group level is written back into the caller's context.
    EXPECT_EQ(context.CalcType, ctGroup);
    // A level chosen by the object itself is kept.
    EXPECT_EQ(Variable(report, "GROUPNUMBER", 1, inGroup), "3/3");
}

TEST(SystemVariables, ReportPropertiesAndGeometry)
{
    TROZedazi report;
    report.SetDBName("orders.db");
    report.SetDSName("select * from Orders");
    report.SetAuthor("Ann");
    report.SetDescription("Monthly orders");
    report.TemplateFileName = "/reports/orders.dtt";
    // Text properties come back with kind 2, geometry in pixels with kind 3, and PAGECOUNT the
    // placeholder rather than a count; unknown names give no value.
    const std::pair<const char *, QString> cases[] = {
        {"DATABASENAME", "orders.db/2"},
        {"DATASETNAME", "select * from Orders/2"},
        {"FILENAME", "/reports/orders.dtt/2"},
        {"REPORTAUTHOR", "Ann/2"},
        {"REPORTDESCRIPTION", "Monthly orders/2"},
        {"EMPTYSTR", "/2"},
        {"PAGECOUNT", expr::PageCountPlaceholder + "/1"},
        {"PAGEWIDTH", QString::number(report.WidthPix()) + "/3"},
        {"PAGEHEIGHT", QString::number(report.HeightPix()) + "/3"},
        {"LEFTMARGIN", QString::number(report.LeftMarginPix()) + "/3"},
        {"RIGHTMARGIN", QString::number(report.RightMarginPix()) + "/3"},
        {"TOPMARGIN", QString::number(report.TopMarginPix()) + "/3"},
        {"BOTTOMMARGIN", QString::number(report.BottomMarginPix()) + "/3"},
        {"True", "<none>"},
        {"Amount", "<none>"},
        {"pagenumber", "<none>"}, // the language's words are capitals
    };
    for (const auto &[name, value] : cases)
        EXPECT_EQ(Variable(report, name), value) << name;

    // Without a report even a known name gives no value.
    expr::EvaluationContext nobody;
    EXPECT_FALSE(expr::SystemVariableValue(nobody, "PAGENUMBER").has_value());
}

TEST(SystemVariables, DateAndTimeFollowTheExpressionsMask)
{
    TFormatSettings us;
    FormatSettingsScope scope(us);
    TROZedazi report;
    auto *plain = CreatePrintable<TKZExpression>(report.DataBand());
    auto *masked = CreatePrintable<TKZExpression>(report.DataBand());
    // The mask replaces the default format for both DATE and TIME, so both give the quoted year.
    masked->SetMask("yyyy");
    const QDate today = QDate::currentDate();
    const QString shortDate =
        QString("%1/%2/%3").arg(today.month()).arg(today.day()).arg(today.year());
    EXPECT_EQ(Variable(report, "DATE", 0, plain), "'" + shortDate + "'/2");
    EXPECT_EQ(Variable(report, "DATE", 0, masked), QString("'%1'/2").arg(today.year()));
    EXPECT_EQ(Variable(report, "TIME", 0, masked), QString("'%1'/2").arg(today.year()));
    const QString time = Variable(report, "TIME", 0, plain);
    // Only the suffix is checked, since the clock moves between evaluation and check.
    EXPECT_TRUE(time.endsWith(" AM'/2") || time.endsWith(" PM'/2")) << time.toStdString();
}

} // namespace
