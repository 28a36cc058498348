/*
 * Finds the matching visible texts stored for one page and returns their rects in reading order.
 * FindTextMatches walks the page's stored texts through ForEachStoredText. It drops every record
 * that is of another kind, hidden, not after StartRect or not matching, and insertion-sorts the
 * rest. FindTextStatic and FindText return the first of them.
 */
#include "layout/find_text.h"

#include "layout/pagedraw.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <vector>

namespace {

// Only records of these two kinds are searched; every other kind is skipped before the cast.
constexpr int32_t TextKind = 101;
constexpr int32_t PageTextKind = 201;

// Strictly after, so a rect at StartRect's exact place is left out and a search started from a
// found rect moves past it.
bool After(const TRect &rect, const TRect &start)
{
    return rect.Top > start.Top || (rect.Top == start.Top && rect.Left > start.Left);
}

bool ReadsBefore(const TRect &a, const TRect &b)
{
    return a.Top < b.Top || (a.Top == b.Top && a.Left < b.Left);
}

} // namespace

// WholeWord is equality of the whole text, not a word-boundary test; e.g. without MatchCase,
// "Total" matches "total" but not "Totals".
bool SearchTextMatches(const QString &text, const QString &SearchText, bool MatchCase,
                       bool WholeWord)
{
    const QString subject = MatchCase ? text : text.toLower();
    const QString wanted = MatchCase ? SearchText : SearchText.toLower();
    return WholeWord ? subject == wanted : subject.contains(wanted);
}

std::vector<TRect> FindTextMatches(TROZedazi &report, int32_t pageNumber, const TRect &StartRect,
                                   const QString &SearchText, bool MatchCase, bool WholeWord)
{
    std::vector<TRect> candidates;
    ForEachStoredText(report, pageNumber,
                      [&](int32_t kind, TKZPrintable &object, const TRect &rect, bool visible) {
                          if (kind != TextKind && kind != PageTextKind)
                              return;
                          const auto *label = dynamic_cast<const TKZLabel *>(&object);
                          if (!label || !visible || !After(rect, StartRect) ||
                              !SearchTextMatches(label->Text(), SearchText, MatchCase, WholeWord))
                              return;
                          // The insertion point is after every rect that does not read before this
                          // one, so rects at equal places keep store order.
                          auto at = candidates.begin();
                          while (at != candidates.end() && !ReadsBefore(rect, *at))
                              ++at;
                          candidates.insert(at, rect);
                      });
    return candidates;
}

TRect TROZedazi::FindTextStatic(const TRect &StartRect, const QString &SearchText, bool,
                                bool MatchCase, bool WholeWord)
{
    const std::vector<TRect> found =
        FindTextMatches(*this, CurrentPage, StartRect, SearchText, MatchCase, WholeWord);
    // An empty TRect stands for no match.
    return found.empty() ? TRect() : found.front();
}

TRect TROZedazi::FindText(const TRect &StartRect, const QString &SearchText, bool Down,
                          bool MatchCase, bool WholeWord)
{
    return FindTextStatic(StartRect, SearchText, Down, MatchCase, WholeWord);
}
