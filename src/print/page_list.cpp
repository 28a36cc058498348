/*
 * Parses a page-list text such as "1,3,5-7" into the set of pages to print and the bounds of the
 * print loop. ParsePageList feeds each character to a PageListReader, which gathers digits, keeps
 * a range start at a dash and adds an item's pages at each comma. A trailing comma is added so the
 * last item ends too. Any other character, or a number past int's range, empties the set, which
 * means every page from First to Last.
 */
#include "print/page_list.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The reader's state while it walks the text: the number being read, the
// start of a range, and the smallest and largest numbers met.
class PageListReader
{
public:
    explicit PageListReader(int pageCount)
        : m_pageCount(pageCount), m_smallest(pageCount), m_largest(1)
    {
    }

    // False when the text is not a page list and reading stops.
    bool Take(QChar c, PageSelection &result)
    {
        if (c.isDigit()) {
            m_number += c;
            return true;
        }
        if (c == QLatin1Char('-')) {
            // A dash with no number before it clears the start, so "-5" reads as page 5 alone.
            if (m_number.isEmpty())
                m_rangeStart.clear();
            else
                m_rangeStart = std::exchange(m_number, QString());
            return true;
        }
        if (c == QLatin1Char(','))
            return EndItem(result);
        return false;
    }

    int Smallest() const { return m_smallest; }
    int Largest() const { return m_largest; }

private:
    bool EndItem(PageSelection &result)
    {
        // A dash with no number after it makes its start the whole item, so "7-" is page 7 alone.
        if (m_number.isEmpty() && !m_rangeStart.isEmpty())
            m_number = std::exchange(m_rangeStart, QString());
        const QString number = std::exchange(m_number, QString());
        const QString start = std::exchange(m_rangeStart, QString());
        // Empty items, as in ",,", add nothing.
        if (number.isEmpty())
            return true;
        const auto last = Number(number);
        const auto first = start.isEmpty() ? last : Number(start);
        if (!first || !last)
            throw Overflow();
        // Pages past the end never print, so a huge range costs nothing.
        for (int page = *first; page <= std::min(*last, m_pageCount); ++page)
            result.Pages.insert(page);
        // A range that starts past the last page still records its start, so the set is not empty
        // and Includes turns down every real page. For example, "8-9" of 5 pages gives Pages {8},
        // First 8 and Last 5.
        if (*first <= *last && *first > m_pageCount)
            result.Pages.insert(*first);
        m_smallest = std::min(m_smallest, *first);
        m_largest = std::max(m_largest, *last);
        return true;
    }

    static std::optional<int> Number(const QString &digits)
    {
        bool ok = false;
        const qlonglong value = digits.toLongLong(&ok);
        // Digits past int's range fail here, and the caller then drops the whole list.
        if (!ok || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }

public:
    struct Overflow
    {
    };

private:
    QString m_number;
    QString m_rangeStart;
    int m_pageCount;
    int m_smallest;
    int m_largest;
};

} // namespace

PageSelection ParsePageList(const QString &text, int pageCount)
{
    PageSelection result;
    result.First = 1;
    result.Last = pageCount;
    // With no text, or a report of one page or none, every page from 1 to pageCount is selected.
    if (text.isEmpty() || pageCount <= 1)
        return result;
    QString list = text;
    if (!list.endsWith(QLatin1Char(',')))
        list += QLatin1Char(',');
    PageListReader reader(pageCount);
    try {
        for (const QChar c : list) {
            if (!reader.Take(c, result)) {
                result.Pages.clear();
                break;
            }
        }
    } catch (const PageListReader::Overflow &) {
        result.Pages.clear();
        return result;
    }
    // First and Last shrink to the pages named: "3,5-7" of 10 pages gives First 3 and Last 7.
    result.First = std::max(1, reader.Smallest());
    result.Last = std::min(pageCount, reader.Largest());
    return result;
}
