/*
 * Builds the data and layout of the in-process benchmark report. SalesRecords fills and opens an
 * in-memory record set of generated rows. BuildSalesReport places labels, field texts and
 * expressions on five visible bands, and these read the record set's fields by name once it is the
 * report's Dataset.
 */
#include "sales_report.h"

#include "model/printables.h"
#include "model/trozedazi.h"

namespace {
// Each object is 4 mm high and 28 mm wide unless a width is given. The data columns start 30 mm
// apart, so neighbours keep a 2 mm gap.
template <class T> T *Add(TKZBand *band, const QString &text, float leftMM, float widthMM = 28)
{
    auto *object = CreatePrintable<T>(band);
    object->SetText(text);
    object->SetLeftMM(leftMM);
    object->SetWidthMM(widthMM);
    object->SetHeightMM(4);
    return object;
}
} // namespace

std::shared_ptr<MemoryRecordSet> SalesRecords(int count)
{
    auto data = std::make_shared<MemoryRecordSet>();
    data->SetFieldDefs({{"Region", ftString, 12},
                        {"Item", ftString, 20},
                        {"Qty", ftInteger, 4},
                        {"Price", ftFloat, 8}});
    data->ReserveRows(count);
    // Row 1234, for example, gives Region 2, Item 257, Qty 13 and Price 58.5. The region changes
    // every 500 rows, and the group expression breaks on it.
    for (int i = 0; i < count; ++i)
        data->AppendRow({QStringLiteral("Region %1").arg(i / 500),
                         QStringLiteral("Item %1").arg(i % 977), i % 13 + 1, (i % 1000) * 0.25});
    data->Open();
    return data;
}

void BuildSalesReport(TROZedazi &report)
{
    report.SetDataSourceType(dstADO);
    report.SetLeftMarginMM(10);
    report.SetRightMarginMM(10);
    report.SetTopMarginMM(10);
    report.SetBottomMarginMM(10);
    report.SetGroupExpression("FIELDVAL('Region')");
    // Every band starts hidden and 5 mm high, so only the five bands shown next print.
    for (int i = 0; i < BandCount; ++i) {
        report.Bands(i)->SetVisible(false);
        report.Bands(i)->SetHeightMM(5);
    }
    for (TKZBand *band : {report.PageHeaderBand(), report.GroupHeaderBand(), report.DataBand(),
                          report.GroupTotalsBand(), report.PageFooterBand()})
        band->SetVisible(true);
    report.PageHeaderBand()->SetOnFirstPage(true);
    Add<TKZLabel>(report.PageHeaderBand(), "Sales by region", 0, 80);
    Add<TKZDBText>(report.GroupHeaderBand(), "Region", 0);
    Add<TKZDBText>(report.DataBand(), "Region", 0);
    Add<TKZDBText>(report.DataBand(), "Item", 30);
    Add<TKZDBText>(report.DataBand(), "Qty", 60);
    Add<TKZDBText>(report.DataBand(), "Price", 90);
    Add<TKZExpression>(report.DataBand(), "FIELDVAL('Qty') * FIELDVAL('Price')", 120);
    Add<TKZExpression>(report.DataBand(), "STR(RECORDNUMBER)", 150);
    Add<TKZLabel>(report.GroupTotalsBand(), "Total", 0);
    Add<TKZExpression>(report.GroupTotalsBand(), "SUM(Price)", 90)->SetCalcType(2);
    Add<TKZExpression>(report.GroupTotalsBand(), "COUNT(Item)", 150)->SetCalcType(2);
    Add<TKZExpression>(report.PageFooterBand(), "Page <<<PAGENUMBER>>> of <<<PAGECOUNT>>>", 0, 80);
}
