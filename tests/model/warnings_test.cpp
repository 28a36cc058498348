// Warning codes a report gives about itself before formatting.
#include "expr/aggregates.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {
// A list report: its one field is "ListItem".
std::unique_ptr<TROZedazi> ListReport()
{
    // Every case starts from a list report, so ListItem is the one known field.
    auto report = std::make_unique<TROZedazi>();
    report->SetDataSourceType(dstList);
    return report;
}

template <class T> T *InData(TROZedazi &report)
{
    // Names follow the report's numbering, so the first object of each kind ends in 1, as the
    // expected codes assume.
    return CreatePrintable<T>(report.DataBand());
}
} // namespace

TEST(Warnings, ReportsGroupBandsAndObjects)
{
    // One real file is created, so one case can name an existing file and another a missing one.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("logo.png"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath(QStringLiteral("missing.png"));

    struct Case
    {
        const char *what;
        std::function<void(TROZedazi &)> setup;
        QStringList expected;
    };
    // Each object warning is a code followed by the object's name, while group warnings are a bare
    // code. The cases show that field names match without case and that a source starting with =
    // is an expression with no file check. They also show that a blank expression text is not
    // empty, though a blank file path is.
    const Case cases[] = {
        {"a new report", [](TROZedazi &) {}, {}},
        {"visible group totals without an expression, reported once",
         [](TROZedazi &r) {
             // Two visible group bands without expressions still give a single warning.
             r.GroupTotalsBand()->SetVisible(true);
             r.SubGroup1HeaderBand()->SetVisible(true);
         },
         {"1"}},
        {"blank expression counts as empty",
         [](TROZedazi &r) {
             r.SubGroup2HeaderBand()->SetVisible(true);
             // An expression made only of spaces counts as no expression.
             r.SetSubgroupExpression2(QStringLiteral("  "));
         },
         {"1"}},
        {"expression whose bands are hidden",
         [](TROZedazi &r) {
             r.SetGroupExpression(QStringLiteral("FIELDVAL(ListItem)"));
             r.SetSubgroupExpression1(QStringLiteral("FIELDVAL(ListItem)"));
         },
         {"2"}},
        {"hidden group bands with an aggregate collection",
         [](TROZedazi &r) {
             r.SetGroupExpression(QStringLiteral("FIELDVAL(ListItem)"));
             // With an aggregate collection in place, a grouping expression on hidden bands gives
             // no warning.
             r.Group1Stats = std::make_shared<TKZStats>();
         },
         {}},
        {"data field",
         [](TROZedazi &r) { InData<TKZDBText>(r)->SetText(QStringLiteral("listitem")); },
         {}},
        {"unknown data field",
         [](TROZedazi &r) { InData<TKZDBText>(r)->SetText(QStringLiteral("Price")); },
         {"100DBText1"}},
        {"data check box without field or conditions",
         [](TROZedazi &r) {
             auto *box = InData<TKZDBCheckbox>(r);
             box->SetConditionTrue(QString());
             box->SetConditionFalse(QString());
         },
         {"100DBCheckbox1"}},
        {"data check box with a condition",
         [](TROZedazi &r) {
             auto *box = InData<TKZDBCheckbox>(r);
             // ConditionTrue keeps its default, so one remaining condition is enough to avoid a
             // warning.
             box->SetConditionFalse(QString());
         },
         {}},
        {"file image without a source",
         [](TROZedazi &r) { InData<TKZFileImage>(r)->SetSource(QStringLiteral(" ")); },
         {"104FileImage1"}},
        {"file image with an expression",
         [](TROZedazi &r) { InData<TKZFileImage>(r)->SetSource(QStringLiteral("=PATH")); },
         {}},
        {"file icon naming a missing file",
         [&missing](TROZedazi &r) { InData<TKZFileIcon>(r)->SetSource(missing); },
         {"105FileIcon1"}},
        {"file image naming an existing file",
         [&existing](TROZedazi &r) { InData<TKZFileImage>(r)->SetSource(existing); },
         {}},
        {"embedded picture without a picture",
         [](TROZedazi &r) { InData<TKZImage>(r); },
         {"101Image1"}},
        {"field picture from an unknown field",
         [](TROZedazi &r) { InData<TKZDBImage>(r)->SetSource(QStringLiteral("Photo")); },
         {"100DBImage1"}},
        {"field picture from a field",
         [](TROZedazi &r) { InData<TKZDBImage>(r)->SetSource(QStringLiteral("ListItem")); },
         {}},
        {"empty expression", [](TROZedazi &r) { InData<TKZExpression>(r); }, {"102Expression1"}},
        {"blank expression is not empty",
         [](TROZedazi &r) { InData<TKZExpression>(r)->SetText(QStringLiteral(" ")); },
         {}},
        {"file text without a path",
         [](TROZedazi &r) { InData<TKZFileText>(r)->SetText(QStringLiteral("  ")); },
         {"104FileText1"}},
        {"file text naming a missing file",
         [&missing](TROZedazi &r) { InData<TKZFileText>(r)->SetText(missing); },
         {"105FileText1"}},
        {"empty label", [](TROZedazi &r) { InData<TKZLabel>(r); }, {"103Label1"}},
        {"shapes and check boxes never warn",
         [](TROZedazi &r) {
             InData<TKZShape>(r);
             InData<TKZCheckbox>(r);
         },
         {}},
        {"bands in index order, then the page",
         [](TROZedazi &r) {
             // The group warning comes first, then objects in band index order (header before
             // footer), and page-level objects last.
             CreatePrintable<TKZLabel>(&r)->SetName(QStringLiteral("OnPage"));
             CreatePrintable<TKZLabel>(r.PageFooterBand())->SetName(QStringLiteral("Footer"));
             CreatePrintable<TKZLabel>(r.PageHeaderBand())->SetName(QStringLiteral("Header"));
             r.DataBand()->SetVisible(false);
             r.GroupHeaderBand()->SetVisible(true);
         },
         {"1", "103Header", "103Footer", "103OnPage"}},
    };
    for (const Case &c : cases) {
        auto report = ListReport();
        c.setup(*report);
        // The list starts non-empty to show that GetWarnings replaces what was there.
        QStringList warnings{QStringLiteral("stale")};
        report->GetWarnings(warnings);
        EXPECT_EQ(warnings, c.expected) << c.what;
    }
}

TEST(Warnings, StaticReportHasNone)
{
    auto report = ListReport();
    report->GroupHeaderBand()->SetVisible(true);
    InData<TKZLabel>(*report);
    // A static report skips all checks and still empties the list.
    report->Static = true;
    QStringList warnings{QStringLiteral("stale")};
    report->GetWarnings(warnings);
    EXPECT_TRUE(warnings.isEmpty());
}
