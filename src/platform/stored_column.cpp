#include "platform/stored_column.h"

#include <bit>
#include <iterator>

StoredColumn::StoredColumn() : m_segments(1), m_starts(1, 0)
{
}

void StoredColumn::Append(StoredColumn &&rows)
{
    if (rows.empty())
        return;
    if (empty()) {
        *this = std::move(rows);
    } else if (rows.size() < MinMovedRows) {
        JoinToLast(std::move(rows));
    } else {
        MoveSegmentsOver(std::move(rows));
    }
    rows.clear();
}

// A few rows are copied rather than kept as runs of their own, which would
// cost more than their values.
void StoredColumn::JoinToLast(StoredColumn &&rows)
{
    for (ColumnSegment &segment : rows.m_segments)
        m_segments.back().Join(std::move(segment));
}

void StoredColumn::MoveSegmentsOver(StoredColumn &&rows)
{
    const size_t base = size();
    if (m_segments.back().empty()) {
        m_segments.pop_back();
        m_starts.pop_back();
    } else {
        NoteEndedSegment(m_segments.back().size());
    }
    for (size_t i = 0; i < rows.m_segments.size(); ++i) {
        if (i > 0)
            NoteEndedSegment(rows.m_segments[i - 1].size());
        m_segments.push_back(std::move(rows.m_segments[i]));
        m_starts.push_back(base + rows.m_starts[i]);
    }
}

// A run that will take no more values: while all such runs hold the same
// power of two of rows, a row's run is found by a shift.
void StoredColumn::NoteEndedSegment(size_t rows)
{
    if (m_uneven)
        return;
    if (!std::has_single_bit(rows) || (m_evenRows != 0 && rows != m_evenRows)) {
        m_evenRows = 0;
        m_uneven = true;
    } else {
        m_evenRows = rows;
        m_evenShift = std::countr_zero(rows);
    }
}

size_t StoredColumn::LookUpSegment(size_t row) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), row);
    return static_cast<size_t>(std::distance(m_starts.begin(), after)) - 1;
}

void StoredColumn::reserve(size_t count)
{
    const size_t before = m_starts.back();
    if (count > before)
        m_segments.back().reserve(count - before);
}

StoredColumn StoredColumn::EmptyLike() const
{
    StoredColumn column;
    column.m_segments.back().ReserveLike(m_segments.back());
    return column;
}

void StoredColumn::clear()
{
    *this = StoredColumn();
}

size_t StoredColumn::HeldBytes() const
{
    size_t bytes =
        m_segments.capacity() * sizeof(ColumnSegment) + m_starts.capacity() * sizeof(size_t);
    for (const ColumnSegment &segment : m_segments)
        bytes += segment.HeldBytes();
    return bytes;
}
