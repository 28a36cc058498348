// The page formatter on small list reports built in code: which bands land
// on which page, the counters, the breaks, the abort and the page-count patch.
#include "layout/find_text.h"
#include "layout/page_formatter.h"
#include "layout/pagedraw.h"
#include "model/printables.h"
#include "model/screen.h"
#include "model/trozedazi.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Pages = std::vector<std::vector<int>>; // band kinds placed, page by page

// Fixture around one report whose only visible band is the data band, every band 5 mm high, with
// 10 mm top and bottom margins. Tests switch further bands on with Show before calling Format. The
// table-driven test calls SetUp and TearDown itself, so each of its cases starts from a fresh
// report.
class PageFormatterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Pins the screen to 96 dpi so that millimetre sizes give the same pixel heights, and so
        // the same page breaks, on any machine; TearDown passes 0, 0 to drop the pin again.
        ScreenMetrics::OverrideScreenDpi(96, 96);
        // When SetUp is called again inside a case loop, this replaces the report that the
        // previous TearDown unloaded.
        report = std::make_unique<TROZedazi>();
        report->SetDataSourceType(dstList);
        report->SetTopMarginMM(10);
        report->SetBottomMarginMM(10);
        // Every band is made 5 mm high but only biData is left visible, so a test that shows
        // nothing else gets pages made of data rows alone.
        for (int i = 0; i < BandCount; ++i) {
            report->Bands(i)->SetVisible(i == biData);
            report->Bands(i)->SetHeightMM(5);
        }
    }
    void TearDown() override
    {
        report->Unload();
        ScreenMetrics::OverrideScreenDpi(0, 0);
    }

    void Show(int band) { report->Bands(band)->SetVisible(true); }

    // Adds a 30 by 5 mm label at leftMM. The Find test places its title labels at 0, 40 and 80 mm,
    // so the three sit side by side on one line without overlapping.
    TKZLabel *Label(int band, const QString &text, float leftMM = 0)
    {
        auto *label = CreatePrintable<TKZLabel>(report->Bands(band));
        label->SetText(text);
        label->SetLeftMM(leftMM);
        label->SetHeightMM(5);
        label->SetWidthMM(30);
        return label;
    }

    // Puts the records into the list data source and formats them. The result is what FormatPages
    // returns, which the abort and refusal tests expect to be false.
    bool Format(const QStringList &records)
    {
        report->DataList = records;
        return report->FormatPages(100, nullptr, nullptr, nullptr);
    }

    // Collects, for pages 1 to PageCount, the kinds of the stored objects in the order they were
    // placed. Only kinds below 100 are kept, so the result lists bands and not objects such as the
    // kind 101 texts placed on them.
    Pages Placed()
    {
        Pages pages;
        for (int page = 1; page <= report->PageCount; ++page) {
            pages.emplace_back();
            ForEachStoredObject(*report, page,
                                [&](int32_t kind, TKZPrintable &, const TRect &, bool) {
                                    if (kind < 100)
                                        pages.back().push_back(kind);
                                });
        }
        return pages;
    }

    std::unique_ptr<TROZedazi> report;
};

// Short names let each expected layout in the tables read as rows of band kinds, one row per page.
constexpr int H = biPageHeader, T = biReportTitle, C = biColumnHeader, G = biGroupHeader,
              D = biData, GT = biGroupTotals, PT = biPageTotals, S = biTotals, F = biPageFooter,
              S1 = biSubGroup1Header, S1T = biSubGroup1Totals;

TEST_F(PageFormatterTest, BandsLandOnTheirPages)
{
    // One case is a name for SCOPED_TRACE, a setup run on the fresh report, the list records to
    // format and the band kinds expected on each page.
    struct Case
    {
        const char *Name;
        std::function<void(PageFormatterTest &)> Setup;
        QStringList Records;
        Pages Expected;
    };
    // Returns a setup that shows each listed band; the vector is captured by value, so the
    // returned lambda does not depend on the argument's lifetime.
    const auto showAll = [](std::vector<int> bands) {
        return [bands](PageFormatterTest &t) {
            for (int band : bands)
                t.Show(band);
        };
    };
    const Case cases[] = {
        {"empty source: one page, no group band, footer only with OnLastPage",
         [&](PageFormatterTest &t) {
             // With no records, the expected page holds every shown band except the group header,
             // the group totals and data, and it has a single page.
             showAll({H, T, C, G, GT, PT, S, F})(t);
             t.report->PageHeaderBand()->SetOnFirstPage(true);
             t.report->SetGroupExpression("'x'");
         },
         {},
         {{H, T, C, PT, S, F}}},
        {"footer with OnLastPage off stays off the page where the data ended",
         [&](PageFormatterTest &t) {
             showAll({F})(t);
             t.report->PageFooterBand()->SetOnLastPage(false);
             // Example: three records at two per page give D, D and the footer on page 1; the
             // third record alone on page 2 gets no footer because it is the last page.
             t.report->SetRecordsPerPage(2);
         },
         {"1", "2", "3"},
         {{D, D, F}, {D}}},
        {"three records a page, totals stay on the last page",
         [&](PageFormatterTest &t) {
             showAll({S})(t);
             // Six records at three per page fill two pages exactly; S follows the last data row
             // on page 2 and never appears on page 1.
             t.report->SetRecordsPerPage(3);
         },
         {"1", "2", "3", "4", "5", "6"},
         {{D, D, D}, {D, D, D, S}}},
        {"a group change after a full page puts the group totals on the next page",
         [&](PageFormatterTest &t) {
             showAll({G, GT})(t);
             t.report->SetRecordsPerPage(3);
             // The first character is the group value: a1 to a3 fill page 1, and b1 changes the
             // group, so the totals of group a open page 2 before the header of group b.
             t.report->SetGroupExpression("SUBSTR(FIELDVAL('ListItem'), 1, 1)");
         },
         {"a1", "a2", "a3", "b1", "b2", "b3"},
         {{G, D, D, D}, {GT, G, D, D, D, GT}}},
        {"ForceNewPage on the first group header starts no page",
         [&](PageFormatterTest &t) {
             showAll({C, G})(t);
             t.report->GroupHeaderBand()->SetForceNewPage(true);
             // Every record is its own group. The header at record 1 starts no page, but the
             // change to b does, and the column header repeats on the new page.
             t.report->SetGroupExpression("FIELDVAL('ListItem')");
         },
         {"a", "b"},
         {{C, G, D}, {C, G, D}}},
        {"a subgroup whose first value is empty places no header at record 1",
         [&](PageFormatterTest &t) {
             showAll({S1, S1T})(t);
             // The second character is empty for both "a" records and x for "ax", so no subgroup
             // header comes before record 1 and the change at record 3 places totals, then a
             // header.
             t.report->SetSubgroupExpression1("SUBSTR(FIELDVAL('ListItem'), 2, 1)");
         },
         {"a", "a", "ax"},
         {{D, D, S1T, S1, D, S1T}}},
        {"page header and column header skip page 1 without OnFirstPage",
         [&](PageFormatterTest &t) {
             showAll({H, C})(t);
             t.report->PageHeaderBand()->SetOnFirstPage(false);
             t.report->ColumnHeaderBand()->SetOnFirstPage(false);
             // One record a page: page 1 shows neither header band, and page 2 shows both above
             // its record.
             t.report->SetRecordsPerPage(1);
         },
         {"1", "2"},
         {{D}, {H, C, D}}},
    };
    // Each case gets its own SetUp and TearDown so that no band, flag or expression carries over
    // from the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        c.Setup(*this);
        ASSERT_TRUE(Format(c.Records));
        EXPECT_EQ(Placed(), c.Expected);
        TearDown();
    }
}

TEST_F(PageFormatterTest, BandsThatDoNotFitBreakThePageBeforeTheFooter)
{
    Show(F);
    // At 100 mm a data row leaves room for only two rows above the 5 mm footer, as the comment
    // below works out.
    report->DataBand()->SetHeightMM(100);
    ASSERT_TRUE(Format({"1", "2", "3"}));
    // 277 mm of page between the margins less a 5 mm footer hold two 100 mm records.
    EXPECT_EQ(Placed(), (Pages{{D, D, F}, {D, F}}));
}

TEST_F(PageFormatterTest, CountersFollowRecordsGroupsAndPages)
{
    // Two records a page, grouped by first character, with the whole item as subgroup, so every
    // record opens a new subgroup.
    report->SetRecordsPerPage(2);
    report->SetGroupExpression("SUBSTR(FIELDVAL('ListItem'), 1, 1)");
    report->SetSubgroupExpression1("FIELDVAL('ListItem')");
    std::vector<std::array<int, 5>>
        seen; // RecNo, PageRecNo, Group1RecNo, Group1Number, Group2Number
    // The progress callback fires once per record; it checks that the count passed in equals RecNo
    // and records a snapshot of the counters.
    report->OnFormatProgress = [&](TROZedazi &r, int recCount) {
        EXPECT_EQ(recCount, r.RecNo);
        seen.push_back({r.RecNo, r.PageRecNo, r.Group1RecNo, r.Group1Number, r.Group2Number});
    };
    ASSERT_TRUE(Format({"a1", "a2", "b1"}));
    // Trace: a2 keeps group 1 and page 1, so PageRecNo and Group1RecNo reach 2. b1 opens page 2
    // and group 2, so both restart at 1, while Group2Number keeps counting, to 3.
    const std::vector<std::array<int, 5>> expected{
        {1, 1, 1, 1, 1}, {2, 2, 2, 1, 2}, {3, 1, 1, 2, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(report->PageCount, 2);
    // Two pages were made, but CurrentPage is expected to be back on page 1 once formatting ends.
    EXPECT_EQ(report->CurrentPage, 1);
    EXPECT_EQ(report->RecNo, 3) << "the list's count once the records are used up";
}

TEST_F(PageFormatterTest, AbortOnPageTwoKeepsOnePageAndReturnsFalse)
{
    report->SetRecordsPerPage(1);
    std::vector<int> started;
    // The callback asks to abort on its first call. Since that call comes with page 2, page 1
    // never reaches this callback.
    report->OnAfterFormatPage = [&](TROZedazi &, int page, bool &needAbort) {
        started.push_back(page);
        needAbort = true;
    };
    EXPECT_FALSE(Format({"1", "2", "3"}));
    EXPECT_EQ(started, std::vector<int>{2});
    EXPECT_EQ(report->PageCount, 2) << "the refused page is counted but never begun";
    // An aborted run keeps no anchors for the second pass.
    EXPECT_FALSE(report->AnchorsForDoblePass.has_value());
}

TEST_F(PageFormatterTest, BeforePreviewRefusalFormatsNothing)
{
    // Refusing in OnBeforePreview stops the run before any page is counted.
    report->OnBeforePreview = [](TROZedazi &, bool &needAbort) { needAbort = true; };
    EXPECT_FALSE(Format({"1"}));
    EXPECT_EQ(report->PageCount, 0);
}

TEST_F(PageFormatterTest, PageCountIsPatchedInPlaceOnEveryPage)
{
    report->SetRecordsPerPage(1);
    // An expression with the page count placeholder sits on every data row; one record a page
    // gives three pages, each holding one such expression.
    auto *count = CreatePrintable<TKZExpression>(report->DataBand());
    count->SetText("<<<PAGECOUNT>>>");
    count->SetWidthMM(30);
    count->SetHeightMM(5);
    ASSERT_TRUE(Format({"1", "2", "3"}));
    // Each page's stored text must read 3 once spaces are trimmed, so the count is written into
    // pages that were stored before the total was known.
    for (int page = 1; page <= 3; ++page) {
        QStringList texts;
        ForEachStoredObject(*report, page,
                            [&](int32_t kind, TKZPrintable &object, const TRect &, bool) {
                                // Kind 101 picks out the stored expression text among the objects
                                // on the page.
                                if (kind == 101)
                                    texts << static_cast<TKZLabel &>(object).Text();
                            });
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].trimmed(), "3");
    }
}

TEST(FitPatchedText, PadsOnTheSideTheAlignmentAsksAndCutsToTheStoredLength)
{
    struct Case
    {
        QString Evaluated;
        int Length;
        int Align;
        QString Expected;
    };
    // Worked: align 0 pads on the right and align 1 on the left; align 2 splits the three spare
    // places one left, two right. "12345" at length 3 is cut to "123", and an empty value at
    // length 2 becomes two spaces.
    const Case cases[] = {
        {"12", 5, 0, "12   "}, {"12", 5, 1, "   12"},  {"12", 5, 2, " 12  "},
        {"12", 2, 2, "12"},    {"12345", 3, 0, "123"}, {"", 2, 7, "  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitPatchedText(c.Evaluated, c.Length, c.Align), c.Expected)
            << c.Evaluated.toStdString() << " " << c.Length << " " << c.Align;
}

TEST_F(PageFormatterTest, FindReturnsTheNextVisibleTextInReadingOrder)
{
    // Three title labels containing "total" in different forms, a check box named total, and a
    // data label "Total": every text case below comes from these four texts.
    Show(T);
    Label(biReportTitle, "Total here", 0);
    Label(biReportTitle, "total", 40);
    Label(biReportTitle, "totals and more", 80);
    auto *box = CreatePrintable<TKZCheckbox>(report->ReportTitleBand());
    box->SetName("total");
    Label(biData, "Total");
    ASSERT_TRUE(Format({"1"}));
    report->CurrentPage = 1;

    // Search starts from an empty rectangle, and each call resumes after the last rectangle found.
    // An empty result ends the loop, and the size limit stops it if results never run out.
    std::vector<TRect> found{TRect()};
    for (;;) {
        const TRect next = report->FindTextStatic(found.back(), "total", true, false, false);
        if (next.IsEmpty())
            break;
        found.push_back(next);
        ASSERT_LT(found.size(), 10u);
    }
    // The five entries are the empty start plus four hits; the check box is never matched by its
    // name.
    ASSERT_EQ(found.size(), 5u) << "three title texts and the data text, the box never";
    EXPECT_EQ(found[1].Top, found[2].Top) << "the rest of a line comes before lower lines";
    EXPECT_LT(found[1].Left, found[2].Left);
    EXPECT_LT(found[2].Left, found[3].Left);
    EXPECT_GT(found[4].Top, found[3].Top);

    struct Case
    {
        QString Search;
        bool MatchCase;
        bool WholeWord;
        int Matches;
    };
    // Counts over the four texts: whole-word "total" matches two of them, only one when case must
    // match; case-sensitive "Total" matches two, and case-blind "TOTAL" matches all four.
    const Case cases[] = {
        {"total", false, true, 2},  {"total", true, true, 1},     {"Total", true, false, 2},
        {"TOTAL", false, false, 4}, {"missing", false, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            FindTextMatches(*report, 1, TRect(-1, -1, -1, -1), c.Search, c.MatchCase, c.WholeWord)
                .size(),
            static_cast<size_t>(c.Matches))
            << c.Search.toStdString() << c.MatchCase << c.WholeWord;
}

} // namespace
