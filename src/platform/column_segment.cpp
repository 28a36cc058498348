/*
 * Keeps one column's run of values in the cheapest form that still gives each value back exactly.
 * The first non-null value fixes the kind through Decide; a later value that the form cannot hold
 * turns the run into QVariants through MakeVariants, and a run never leaves that form. An integer
 * run starts at four bytes a value and widens once, and a text arena starts at one byte a
 * character and widens once. m_nulls has one entry per row in every form and is what size()
 * counts. Each value array keeps a placeholder for each null, so row indexes line up across the
 * arrays.
 */
#include "platform/column_segment.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>

namespace {

// Hands the room back: assigning {} to a vector empties it but keeps its room.
template <typename T> void Free(std::vector<T> &values)
{
    std::vector<T>().swap(values);
}

} // namespace

ColumnSegment::Kind ColumnSegment::KindOf(const QVariant &value)
{
    if (value.isNull())
        return Kind::Variants; // typed nulls keep their type only as a QVariant
    // Int, LongLong and UInt share one kind. m_typeId tells them apart, so an Int run that meets a
    // LongLong still turns into QVariants in push_back.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return Kind::Integer;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Variants;
    }
}

void ColumnSegment::push_back(const QVariant &value)
{
    // An invalid QVariant is a plain null; a typed null is valid and goes through KindOf instead.
    // A text null repeats the previous end, so it takes zero length. An Undecided run lands in the
    // last branch as a zero word, which Decide later carries over.
    if (!value.isValid()) {
        m_nulls.push_back(true);
        if (m_kind == Kind::Variants)
            m_variants.emplace_back();
        else if (m_kind == Kind::Text)
            m_textEnds.push_back(m_textEnds.empty() ? 0 : m_textEnds.back());
        else if (m_narrowIntegers)
            m_narrow.push_back(0);
        else
            m_words.push_back(0);
        return;
    }
    if (m_kind == Kind::Undecided)
        Decide(value);
    else if (m_kind != Kind::Variants &&
             (KindOf(value) != m_kind || (m_kind == Kind::Integer && value.typeId() != m_typeId) ||
              (m_kind == Kind::Text && value.toString().isNull())))
        MakeVariants();
    // The null bit is pushed only after any conversion, because MakeVariants reads back every row
    // that m_nulls counts.
    m_nulls.push_back(false);
    if (m_kind == Kind::Variants)
        m_variants.push_back(value);
    else
        AppendCompact(value);
}

// The fast path applies only to a LongLong integer run. Any other run goes through push_back,
// which decides the kind or converts the run. For example, the first call on an empty run makes it
// LongLong, and later calls then skip the QVariant.
void ColumnSegment::AppendInt64(qint64 value)
{
    if (m_kind != Kind::Integer || m_typeId != QMetaType::LongLong) {
        push_back(QVariant(static_cast<qlonglong>(value)));
        return;
    }
    m_nulls.push_back(false);
    AppendInteger(value);
}

void ColumnSegment::AppendInteger(qint64 value)
{
    if (m_narrowIntegers) {
        // A value past the 32-bit range widens the whole run, and the widening is one-way: for
        // example, 3'000'000'000 widens the run, and a 5 that follows is then stored in eight
        // bytes.
        if (value >= std::numeric_limits<qint32>::min() &&
            value <= std::numeric_limits<qint32>::max()) {
            m_narrow.push_back(static_cast<qint32>(value));
            return;
        }
        WidenIntegers();
    }
    m_words.push_back(static_cast<quint64>(value));
}

// From the first value past four bytes on, the run holds eight a value.
void ColumnSegment::WidenIntegers()
{
    if (!m_narrowIntegers)
        return;
    // Keeps any room already reserved for the narrow values. The cast through qint64 sign-extends,
    // so -1 stays -1.
    m_words.reserve(std::max(m_narrow.capacity(), m_narrow.size() + 1));
    m_words.clear();
    for (const qint32 value : m_narrow)
        m_words.push_back(static_cast<quint64>(static_cast<qint64>(value)));
    Free(m_narrow);
    m_narrowIntegers = false;
}

void ColumnSegment::AppendDouble(double value)
{
    if (m_kind != Kind::Double) {
        push_back(QVariant(value));
        return;
    }
    m_nulls.push_back(false);
    m_words.push_back(std::bit_cast<quint64>(value));
}

bool ColumnSegment::AppendAscii(const char *bytes, size_t size)
{
    // Checks the bytes before anything is changed, so that a false return leaves the run
    // untouched.
    if (!std::all_of(bytes, bytes + size,
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    const quint64 end = quint64(m_textEnds.empty() ? 0 : m_textEnds.back()) + size;
    // Only an existing Latin-1 text run takes the bytes as they are, since ASCII is Latin-1. Every
    // other case goes through push_back, which decides the kind or converts the run.
    if (m_kind != Kind::Text || !m_arena.empty() || end > std::numeric_limits<quint32>::max()) {
        push_back(QVariant(QString::fromLatin1(bytes, static_cast<qsizetype>(size))));
        return true;
    }
    m_nulls.push_back(false);
    m_latin1Arena.insert(m_latin1Arena.end(), bytes, bytes + size);
    m_textEnds.push_back(static_cast<quint32>(end));
    return true;
}

void ColumnSegment::Decide(const QVariant &value)
{
    m_kind = KindOf(value);
    m_typeId = value.typeId();
    // A null QString is held as a QVariant, as in push_back.
    if (m_kind == Kind::Text && value.toString().isNull())
        m_kind = Kind::Variants;
    // Room taken before the kind was known goes to the arrays of this kind;
    // the nulls so far are zero words.
    const size_t room =
        std::max({m_words.capacity(), m_narrow.capacity(), m_textEnds.capacity(), m_nulls.size()});
    const size_t rows = m_nulls.size();
    if (m_kind == Kind::Variants) {
        m_variants.reserve(room);
        m_variants.resize(rows);
    } else if (m_kind == Kind::Text) {
        m_textEnds.reserve(room);
        m_textEnds.assign(rows, 0);
    } else if (m_kind == Kind::Integer) {
        // The nulls so far are zeros in either width.
        m_narrowIntegers = true;
        m_narrow.reserve(room);
        m_narrow.assign(rows, 0);
        Free(m_words);
    } else {
        // A Double run keeps m_words, whose zero words already stand for the earlier nulls.
        m_words.reserve(room);
    }
    if (m_kind != Kind::Integer)
        Free(m_narrow);
    if (m_kind != Kind::Integer && m_kind != Kind::Double)
        Free(m_words);
    if (m_kind != Kind::Text) {
        Free(m_textEnds);
        Free(m_latin1Arena);
    }
}

void ColumnSegment::AppendCompact(const QVariant &value)
{
    switch (m_kind) {
    case Kind::Integer:
        AppendInteger(value.toLongLong());
        break;
    case Kind::Double:
        m_words.push_back(std::bit_cast<quint64>(value.toDouble()));
        break;
    case Kind::Text:
        AppendText(value.toString());
        break;
    default:
        break;
    }
}

void ColumnSegment::AppendText(const QString &text)
{
    // The sum is computed in 64 bits so that passing the 32-bit end limit can be detected rather
    // than wrapping.
    const quint64 end = quint64(m_textEnds.empty() ? 0 : m_textEnds.back()) + quint64(text.size());
    if (end > std::numeric_limits<quint32>::max()) {
        // Past what four bytes can point at, the column keeps QVariants.
        MakeVariants();
        m_variants.push_back(QVariant(text));
        return;
    }
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    // The Latin-1 test applies only while nothing has widened. After that, every text goes in as
    // UTF-16, even a Latin-1 one. For example, a character like U+00E9 stays one byte, and the
    // first U+20AC widens the arena.
    if (m_arena.empty() &&
        std::all_of(units, units + text.size(), [](char16_t c) { return c < 0x100; })) {
        for (qsizetype i = 0; i < text.size(); ++i)
            m_latin1Arena.push_back(static_cast<char>(units[i]));
    } else {
        WidenArena();
        m_arena.insert(m_arena.end(), units, units + text.size());
    }
    m_textEnds.push_back(static_cast<quint32>(end));
}

// From the first text that is not Latin-1 on, the arena holds UTF-16.
void ColumnSegment::WidenArena()
{
    // A non-empty m_arena is what marks the UTF-16 form, for HeldAt and TextUnits. With nothing
    // held there is nothing to copy, and the caller's insert then starts m_arena.
    if (!m_arena.empty() || m_latin1Arena.empty())
        return;
    m_arena.resize(m_latin1Arena.size());
    std::transform(m_latin1Arena.begin(), m_latin1Arena.end(), m_arena.begin(),
                   [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    Free(m_latin1Arena);
}

void ColumnSegment::Join(ColumnSegment &&rows)
{
    if (rows.empty())
        return;
    // m_nulls is appended only after the values have joined. In the fallback, push_back may still
    // convert this run, and rows ends up cleared in both paths.
    if (JoinCompact(rows)) {
        m_nulls.insert(m_nulls.end(), rows.m_nulls.begin(), rows.m_nulls.end());
        rows.clear();
        return;
    }
    for (size_t row = 0; row < rows.size(); ++row)
        push_back(rows[row]);
    rows.clear();
}

// Joins the value arrays of a column held in the same form; false, and
// nothing joined, when the forms differ.
bool ColumnSegment::JoinCompact(ColumnSegment &rows)
{
    if (rows.m_kind != m_kind)
        return false;
    switch (m_kind) {
    case Kind::Integer:
        if (rows.m_typeId != m_typeId)
            return false;
        // Two narrow runs simply concatenate. Otherwise both runs are widened, which does nothing
        // to an already wide one, and then share the eight-byte path.
        if (m_narrowIntegers && rows.m_narrowIntegers) {
            m_narrow.insert(m_narrow.end(), rows.m_narrow.begin(), rows.m_narrow.end());
            return true;
        }
        WidenIntegers();
        rows.WidenIntegers();
        [[fallthrough]];
    // Two Undecided runs join their zero words.
    case Kind::Undecided:
    case Kind::Double:
        m_words.insert(m_words.end(), rows.m_words.begin(), rows.m_words.end());
        return true;
    case Kind::Text:
        return JoinTexts(rows);
    case Kind::Variants:
        m_variants.insert(m_variants.end(), std::make_move_iterator(rows.m_variants.begin()),
                          std::make_move_iterator(rows.m_variants.end()));
        return true;
    }
    // Reached only by a Kind value outside the enumerators.
    return false;
}

bool ColumnSegment::JoinTexts(ColumnSegment &rows)
{
    const quint32 base = m_textEnds.empty() ? 0 : m_textEnds.back();
    const quint32 added = rows.m_textEnds.empty() ? 0 : rows.m_textEnds.back();
    // When the combined length does not fit in 32 bits, this returns false and Join falls back to
    // push_back of each row.
    if (quint64(base) + added > std::numeric_limits<quint32>::max())
        return false;
    if (!rows.m_arena.empty()) {
        WidenArena();
        m_arena.insert(m_arena.end(), rows.m_arena.begin(), rows.m_arena.end());
    } else if (!m_arena.empty()) {
        std::transform(rows.m_latin1Arena.begin(), rows.m_latin1Arena.end(),
                       std::back_inserter(m_arena),
                       [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    } else {
        m_latin1Arena.insert(m_latin1Arena.end(), rows.m_latin1Arena.begin(),
                             rows.m_latin1Arena.end());
    }
    for (const quint32 end : rows.m_textEnds)
        m_textEnds.push_back(base + end);
    return true;
}

void ColumnSegment::MakeVariants()
{
    std::vector<QVariant> values;
    // The extra 1 leaves room for the value that caused the conversion.
    values.reserve(std::max({m_words.capacity(), m_textEnds.capacity(), m_nulls.size() + 1}));
    // Every row is read back before the arrays are freed below, so this order must hold.
    for (size_t row = 0; row < m_nulls.size(); ++row)
        values.push_back((*this)[row]);
    m_variants = std::move(values);
    Free(m_words);
    Free(m_narrow);
    m_narrowIntegers = false;
    Free(m_textEnds);
    Free(m_latin1Arena);
    Free(m_arena);
    m_kind = Kind::Variants;
}

void ColumnSegment::reserve(size_t count)
{
    m_nulls.reserve(count);
    // The room goes to whichever array the current form writes next. An Undecided run reserves
    // m_words, which Decide hands on.
    if (m_kind == Kind::Variants) {
        m_variants.reserve(count);
    } else if (m_kind == Kind::Text) {
        m_textEnds.reserve(count);
        ReserveArena(count);
    } else if (m_narrowIntegers) {
        m_narrow.reserve(count);
    } else {
        m_words.reserve(count);
    }
}

// Room for the texts of that many rows at the length of those held, with a
// margin; room never written to costs no memory.
void ColumnSegment::ReserveArena(size_t count)
{
    const size_t rows = size();
    if (rows == 0 || count <= rows)
        return;
    const size_t held = TextUnits();
    // This is the ceiling of the average length times count, plus a quarter of count. For example,
    // 3 rows holding 30 units and a count of 100 give 10 × 100 + 25 = 1025.
    const size_t wanted = (held + rows - 1) / rows * count + count / 4;
    if (m_arena.empty())
        m_latin1Arena.reserve(wanted);
    else
        m_arena.reserve(wanted);
}

// The run before this one tells how much room the next takes: the same
// values and text, with an eighth more for the texts, which vary in length.
// A text run starts with one byte a character again; only a run that meets
// a text past Latin-1 widens.
void ColumnSegment::ReserveLike(const ColumnSegment &previous)
{
    const size_t rows = previous.size();
    m_nulls.reserve(rows);
    switch (previous.m_kind) {
    case Kind::Text:
        m_textEnds.reserve(rows);
        // For example, 800 units held before give 900 bytes of Latin-1 room.
        m_latin1Arena.reserve(previous.TextUnits() + previous.TextUnits() / 8);
        break;
    case Kind::Variants:
        m_variants.reserve(rows);
        break;
    case Kind::Integer:
        if (previous.m_narrowIntegers)
            m_narrow.reserve(rows);
        else
            m_words.reserve(rows);
        break;
    default:
        // Double and Undecided runs both land here, since both write m_words.
        m_words.reserve(rows);
        break;
    }
}

size_t ColumnSegment::TextUnits() const
{
    return m_arena.empty() ? m_latin1Arena.size() : m_arena.size();
}

void ColumnSegment::clear()
{
    *this = ColumnSegment();
}

bool ColumnSegment::IsNull(size_t row) const
{
    if (m_nulls[row])
        return true;
    // In QVariant form a typed null has no null bit, so the stored QVariant is asked as well.
    return m_kind == Kind::Variants && m_variants[row].isNull();
}

std::optional<QString> ColumnSegment::CompactText(size_t row) const
{
    const HeldValue held = HeldAt(row);
    if (held.Held == HeldValue::Form::Unknown)
        return std::nullopt;
    return HeldValueText(held);
}

QVariant ColumnSegment::operator[](size_t row) const
{
    if (m_kind == Kind::Variants)
        return m_variants[row];
    if (m_nulls[row])
        return QVariant();
    // Undecided rows are all nulls, so they have already returned above.
    const quint64 word = m_kind == Kind::Text      ? 0
                         : m_kind == Kind::Integer ? static_cast<quint64>(IntegerAt(row))
                                                   : m_words[row];
    switch (m_kind) {
    case Kind::Integer:
        // Casting the stored 64-bit word back to the recorded type restores the value exactly. For
        // example, a UInt of 4'000'000'000 was widened to eight bytes and casts back unchanged.
        if (m_typeId == QMetaType::Int)
            return QVariant(static_cast<int>(word));
        if (m_typeId == QMetaType::UInt)
            return QVariant(static_cast<uint>(word));
        return QVariant(static_cast<qlonglong>(word));
    case Kind::Double:
        return QVariant(std::bit_cast<double>(word));
    case Kind::Text:
        return QVariant(HeldValueText(HeldAt(row)));
    default:
        return QVariant();
    }
}

size_t ColumnSegment::HeldBytes() const
{
    // This counts capacity, not size, so reserved but unused room is included. m_nulls holds bits,
    // hence the division by 8. For QVariants only the QVariant objects themselves are counted, not
    // any data they point to.
    return m_nulls.capacity() / 8 + m_words.capacity() * sizeof(quint64) +
           m_narrow.capacity() * sizeof(qint32) + m_textEnds.capacity() * sizeof(quint32) +
           m_latin1Arena.capacity() + m_arena.capacity() * sizeof(char16_t) +
           m_variants.capacity() * sizeof(QVariant);
}
