#pragma once

#include "layout/pagestore.h"
#include "platform/geometry.h"

#include <QString>
#include <cstdint>
#include <optional>

// What a text reader takes from one record of a stored page.
struct StoredTextItem
{
    int32_t Kind = 0;
    bool Visible = true;
    TRect Rect;           // in current screen pixels; meaningful while visible
    bool Checked = false; // check boxes
};

// Reads the records of one stored page for readers that need no more than
// each record's kind, visibility and rectangle, the text of text records and
// the mark of check boxes (the text exports). No object is made per record,
// and texts are decoded into the caller's string, whose room serves the
// next record again. The report is not touched.
class StoredTextCursor
{
public:
    StoredTextCursor(PageStore &store, int32_t pageNumber);
    // Over a page handed over by the store as it ended; touches no store.
    StoredTextCursor(const FinishedPage &page, StoreVariant variant, DensityScale scale);
    StoredTextCursor(const StoredTextCursor &) = delete;
    StoredTextCursor &operator=(const StoredTextCursor &) = delete;

    // Reads the next record into item; false at the page's end. text is set
    // only for a visible text record and left as it was otherwise.
    bool Next(StoredTextItem &item, QString &text);
    // Where the next record starts in the store; after Next, where the one
    // read ends.
    int64_t Pos() const { return m_reader->Pos(); }

private:
    std::optional<PageCursor> m_cursor;
    std::optional<StoreReader> m_bytes;
    StoreReader *m_reader;
    int64_t m_pageEnd;
    DensityScale m_scale;
    // Whether records may be parsed straight from the page's bytes in memory.
    bool m_fromBytes = false;
};

// Reads the visible byte (when the variant has one) and, for a visible
// record, the rectangle of its common part, passing over the rest of that part.
bool ReadVisibleRect(StoreReader &reader, const DensityScale &scale, TRect &rect);
