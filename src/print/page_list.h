#pragma once

#include <QString>
#include <set>

// The pages a page-list text such as "1,3,5-7" asks for, read the way the
// print command reads it: Pages holds the listed pages (empty: every page
// from First to Last), First and Last bound the loop over the report.
struct PageSelection
{
    std::set<int> Pages;
    int First = 1;
    int Last = 1;

    bool Includes(int page) const { return Pages.empty() || Pages.count(page) > 0; }
};

PageSelection ParsePageList(const QString &text, int pageCount);
