#pragma once

#include "platform/column_segment.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <optional>
#include <vector>

// One column of held record values: runs of compact values (ColumnSegment)
// one after the other. Values are appended to the last run; a column read
// elsewhere in chunks is taken in by moving its runs over, without touching
// its values, so each run keeps the form its own values needed (a run of
// whole numbers, a later one with a text). Every value reads back as it was
// appended.
class StoredColumn
{
public:
    StoredColumn();

    void push_back(const QVariant &value) { m_segments.back().push_back(value); }
    // The same as push_back with a null QVariant, a qint64, a double or the
    // text of the UTF-8 bytes, for readers that hold no QVariant per value.
    void AppendNull() { m_segments.back().AppendNull(); }
    void AppendInt64(qint64 value) { m_segments.back().AppendInt64(value); }
    void AppendDouble(double value) { m_segments.back().AppendDouble(value); }
    // False, and nothing appended, unless every byte is ASCII: other texts
    // take the reader's own decoding.
    bool AppendAscii(const char *bytes, size_t size)
    {
        return m_segments.back().AppendAscii(bytes, size);
    }
    // Appends every value of another column: its runs are moved over as they
    // are; a column of only a few rows joins the last run instead, so that
    // runs stay long.
    void Append(StoredColumn &&rows);
    // Room for that many rows in all.
    void reserve(size_t count);
    // An empty column with room for as many rows and texts as this one holds.
    StoredColumn EmptyLike() const;
    void clear();
    size_t size() const { return m_starts.back() + m_segments.back().size(); }
    bool empty() const { return size() == 0; }

    // The value as appended.
    QVariant operator[](size_t row) const
    {
        const size_t segment = SegmentOf(row);
        return m_segments[segment][row - m_starts[segment]];
    }
    bool IsNull(size_t row) const
    {
        const size_t segment = SegmentOf(row);
        return m_segments[segment].IsNull(row - m_starts[segment]);
    }
    // The text of a value held in the compact form, as a field that is not
    // Boolean gives it (numbers as written, texts as they are, nulls as a
    // null text), without a QVariant; nothing for a value held as a QVariant.
    std::optional<QString> CompactText(size_t row) const
    {
        const size_t segment = SegmentOf(row);
        return m_segments[segment].CompactText(row - m_starts[segment]);
    }
    HeldValue HeldAt(size_t row) const
    {
        const size_t segment = SegmentOf(row);
        return m_segments[segment].HeldAt(row - m_starts[segment]);
    }
    // Bytes held for the values, to measure the store.
    size_t HeldBytes() const;
    // The number of runs the values are held in.
    size_t SegmentCount() const { return m_segments.size(); }

    // Columns of fewer rows than this are joined to the last run.
    static constexpr size_t MinMovedRows = 64;

private:
    // The run that holds the row: by a shift while every run but the last
    // holds the same power of two of rows, as chunks of a reader do.
    size_t SegmentOf(size_t row) const
    {
        const size_t last = m_segments.size() - 1;
        if (last == 0)
            return 0;
        if (m_evenRows != 0)
            return std::min(row >> m_evenShift, last);
        return LookUpSegment(row);
    }
    size_t LookUpSegment(size_t row) const;
    void JoinToLast(StoredColumn &&rows);
    void MoveSegmentsOver(StoredColumn &&rows);
    void NoteEndedSegment(size_t rows);

    std::vector<ColumnSegment> m_segments; // never empty: values go to the last
    std::vector<size_t> m_starts;          // the first row of each run
    // The rows of every run but the last while they all hold the same power
    // of two; zero otherwise, or while there is one run.
    size_t m_evenRows = 0;
    int m_evenShift = 0;
    bool m_uneven = false;
};
