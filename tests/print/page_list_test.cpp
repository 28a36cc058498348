#include "print/page_list.h"

#include <gtest/gtest.h>

namespace {

// The pages a job prints: the loop from First to Last over the listed pages.
std::vector<int> PrintedPages(const QString &text, int pageCount)
{
    const PageSelection selection = ParsePageList(text, pageCount);
    std::vector<int> pages;
    for (int page = selection.First; page <= selection.Last; ++page) {
        if (selection.Includes(page))
            pages.push_back(page);
    }
    return pages;
}

TEST(PageList, PrintsTheListedPagesInsideTheReport)
{
    struct Case
    {
        const char *Text;
        int PageCount;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {"", 4, {1, 2, 3, 4}},
        {"2,4-6", 10, {2, 4, 5, 6}},
        {"2-3,5", 6, {2, 3, 5}},
        {"4-2", 10, {}},   // an empty range: an empty job
        {"1, 3", 10, {1}}, // a blank stops the reading: only the first page
        {"3-", 10, {3}},
        {"-3", 10, {3}},
        {"1-2-3", 10, {2, 3}},
        {"2,40", 10, {2}},
        {"50", 10, {}}, // past the end: an empty job, not every page
        {"7", 1, {1}},  // one page prints whatever the list says
        {"5,3,3,", 6, {3, 5}},
        {"2,,4", 6, {2, 4}},
        {"1-99999999999", 5, {1, 2, 3, 4, 5}}, // too big for 32 bits: every page
        {"1-2000000000", 3, {1, 2, 3}},        // a huge range costs nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintedPages(QString::fromLatin1(c.Text), c.PageCount), c.Expected) << c.Text;
}

TEST(PageList, BoundsFollowTheNumbersMet)
{
    const PageSelection reversed = ParsePageList(QStringLiteral("4-2"), 10);
    EXPECT_EQ(reversed.First, 4);
    EXPECT_EQ(reversed.Last, 2);
    const PageSelection blank = ParsePageList(QStringLiteral("1, 3"), 10);
    EXPECT_TRUE(blank.Pages.empty());
    EXPECT_EQ(blank.First, 1);
    EXPECT_EQ(blank.Last, 1);
    const PageSelection overflow = ParsePageList(QStringLiteral("3,99999999999"), 8);
    EXPECT_TRUE(overflow.Pages.empty());
    EXPECT_EQ(overflow.First, 1);
    EXPECT_EQ(overflow.Last, 8);
}

} // namespace
