#pragma once

#include "platform/recordset.h"

#include <QString>
#include <QVariant>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

// A run of held values of one column, kept compactly: whole numbers of one
// type as four bytes a value while every one fits, else eight, doubles as
// eight bytes a value, texts in one arena (a byte a
// character while every character is Latin-1, UTF-16 from the first one that
// is not) with four bytes a value for where each ends, nulls as one bit a
// value. A value the compact form could not give back exactly as it came
// (another type than the run's, a typed null, a null text, dates, bytes)
// turns the run into a plain list of QVariants, so every value reads back as
// it was appended. A StoredColumn strings such runs together.
class ColumnSegment
{
public:
    void push_back(const QVariant &value);
    // The same as push_back with a null QVariant, a qint64, a double or the
    // text of the UTF-8 bytes, for readers that hold no QVariant per value.
    void AppendNull() { push_back(QVariant()); }
    void AppendInt64(qint64 value);
    void AppendDouble(double value);
    // False, and nothing appended, unless every byte is ASCII: other texts
    // take the reader's own decoding.
    bool AppendAscii(const char *bytes, size_t size);
    // Appends every value of another run, as push_back of each would; runs
    // held in the same form join array by array.
    void Join(ColumnSegment &&rows);
    void reserve(size_t count);
    // Room for as many values as another run holds, and for texts as long,
    // so that a run filled like the one before it grows in place.
    void ReserveLike(const ColumnSegment &previous);
    void clear();
    size_t size() const { return m_nulls.size(); }
    bool empty() const { return m_nulls.empty(); }

    // The value as appended.
    QVariant operator[](size_t row) const;
    bool IsNull(size_t row) const;
    // The text of a value held in the compact form, as a field that is not
    // Boolean gives it (numbers as written, texts as they are, nulls as a
    // null text), without a QVariant; nothing for a run of QVariants.
    std::optional<QString> CompactText(size_t row) const;
    // The value as the compact form holds it; Unknown for a run of QVariants.
    HeldValue HeldAt(size_t row) const;
    // Bytes held for the values, to measure the store.
    size_t HeldBytes() const;

private:
    enum class Kind
    {
        Undecided, // nothing but nulls so far
        Integer,
        Double,
        Text,
        Variants
    };

    static Kind KindOf(const QVariant &value);
    void Decide(const QVariant &value);
    void AppendCompact(const QVariant &value);
    void MakeVariants();
    void AppendText(const QString &text);
    bool JoinCompact(ColumnSegment &rows);
    bool JoinTexts(ColumnSegment &rows);
    void WidenArena();
    void AppendInteger(qint64 value);
    void WidenIntegers();
    qint64 IntegerAt(size_t row) const
    {
        return m_narrowIntegers ? m_narrow[row] : static_cast<qint64>(m_words[row]);
    }
    size_t TextUnits() const;
    void ReserveArena(size_t count);

    Kind m_kind = Kind::Undecided;
    int m_typeId = 0; // the QMetaType of an Integer run's values
    std::vector<bool> m_nulls;
    std::vector<quint64> m_words; // Integer: the value; Double: its bits
    // Integer while every value fits in four bytes (ids, counts, groups):
    // half the memory of a million-row column.
    bool m_narrowIntegers = false;
    std::vector<qint32> m_narrow;
    std::vector<quint32> m_textEnds; // Text: where each text ends in the arena
    std::vector<char> m_latin1Arena;
    std::vector<char16_t> m_arena; // once a text is not Latin-1
    std::vector<QVariant> m_variants;
};

// Read for every value a report shows: inline.
inline HeldValue ColumnSegment::HeldAt(size_t row) const
{
    HeldValue held;
    if (m_kind == Kind::Variants || m_kind == Kind::Undecided) {
        held.Held = m_kind == Kind::Variants ? HeldValue::Form::Unknown : HeldValue::Form::Null;
        return held;
    }
    if (m_nulls[row]) {
        held.Held = HeldValue::Form::Null;
        return held;
    }
    switch (m_kind) {
    case Kind::Integer:
        held.Held = HeldValue::Form::Integer;
        held.Integer = IntegerAt(row);
        break;
    case Kind::Double:
        held.Held = HeldValue::Form::Double;
        held.Number = std::bit_cast<double>(m_words[row]);
        break;
    case Kind::Text: {
        const quint32 from = row == 0 ? 0 : m_textEnds[row - 1];
        held.Length = m_textEnds[row] - from;
        if (m_arena.empty()) {
            held.Held = HeldValue::Form::Latin1Text;
            held.Latin1 = m_latin1Arena.data() + from;
        } else {
            held.Held = HeldValue::Form::Utf16Text;
            held.Utf16 = m_arena.data() + from;
        }
        break;
    }
    default:
        break;
    }
    return held;
}
