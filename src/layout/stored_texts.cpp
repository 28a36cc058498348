#include "layout/stored_texts.h"

#include "layout/reportstore.h"

#include <QSysInfo>
#include <QtEndian>
#include <cstring>

namespace {
// Fields of a record parsed straight from page bytes in memory. Every step
// checks the bytes left; a step that fails leaves the caller to read the
// record through the checked reader instead.
class RecordBytes
{
public:
    RecordBytes(const char *at, int64_t size) : m_start(at), m_at(at), m_end(at + size) {}

    bool Int32(int32_t &value)
    {
        if (m_end - m_at < 4)
            return false;
        value = qFromLittleEndian<int32_t>(m_at);
        m_at += 4;
        return true;
    }
    bool Skip(int64_t count)
    {
        if (count < 0 || count > m_end - m_at)
            return false;
        m_at += count;
        return true;
    }
    // A string's code units: where they start and how many there are.
    bool String(const char *&units, int32_t &count)
    {
        if (!Int32(count) || count < 0)
            return false;
        units = m_at;
        return Skip(int64_t(count) * 2);
    }
    int64_t Used() const { return m_at - m_start; }

private:
    const char *m_start;
    const char *m_at;
    const char *m_end;
};

constexpr int64_t CommonFieldsBeforeLink = 4 * 4 + 4 * 4; // rectangle, frame, pen, link type
constexpr int64_t TextFieldsBeforeFont = 3 * 4;           // font size, style and charset
constexpr int64_t TextFieldsAfterFont = 4 * 4 + 1 + 4;    // angle ... word wrap, colour

// The visible byte, the common part and, when asked, the text part of a
// record of the current layout, from the bytes in memory; false, with nothing
// taken, when they do not hold it whole.
bool ReadFromBytes(StoreReader &reader, const DensityScale &scale, bool withText,
                   StoredTextItem &item, QString &text)
{
    const auto [at, size] = reader.BytesAhead();
    if (!at || size < 1)
        return false;
    RecordBytes bytes(at, size);
    const bool visible = at[0] != 0;
    bytes.Skip(1);
    RecordRect rect;
    const char *units = nullptr;
    int32_t count = 0;
    if (visible) {
        if (!bytes.Int32(rect.Left) || !bytes.Int32(rect.Right) || !bytes.Int32(rect.Top) ||
            !bytes.Int32(rect.Bottom) || !bytes.Skip(CommonFieldsBeforeLink - 16) ||
            !bytes.String(units, count) || !bytes.Skip(2 * 4))
            return false;
        if (withText) {
            if (!bytes.String(units, count))
                return false;
            const char *font = nullptr;
            int32_t fontCount = 0;
            if (count > 0 && (!bytes.Skip(TextFieldsBeforeFont) || !bytes.String(font, fontCount) ||
                              !bytes.Skip(TextFieldsAfterFont)))
                return false;
        }
    }
    item.Visible = visible;
    if (visible) {
        item.Rect = rect.Scaled(scale).ToTRect();
        if (withText) {
            text.resize(count);
            std::memcpy(text.data(), units, size_t(count) * 2);
        }
    }
    reader.Skip(bytes.Used());
    return true;
}
} // namespace

namespace {
bool ParsedFromBytes(const StoreVariant &variant)
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian && variant.HasVisibleByte &&
           variant.WideStrings && variant.ColorValues;
}
} // namespace

StoredTextCursor::StoredTextCursor(PageStore &store, int32_t pageNumber)
    : m_cursor(std::in_place, store, pageNumber), m_reader(&m_cursor->Reader()),
      m_pageEnd(m_cursor->PageEnd()), m_scale(ScaleForReading(store)),
      m_fromBytes(ParsedFromBytes(m_reader->Variant()))
{
}

// The record starts with its length and the page number; the length bounds
// the object records as it does in the file.
StoredTextCursor::StoredTextCursor(const FinishedPage &page, StoreVariant variant,
                                   DensityScale scale)
    : m_bytes(std::in_place, page.Bytes.get(), page.Offset, page.Offset + page.Size, variant),
      m_reader(&*m_bytes), m_scale(scale), m_fromBytes(ParsedFromBytes(variant))
{
    const int32_t length = m_reader->ReadInt32();
    if (length < 4 || length > page.Size - 4)
        ThrowInvalidFileStructure();
    m_pageEnd = page.Offset + 4 + length;
    m_reader->Skip(4);
    m_reader->SetLimit(m_pageEnd);
}

bool ReadVisibleRect(StoreReader &reader, const DensityScale &scale, TRect &rect)
{
    const bool visible = reader.Variant().HasVisibleByte ? reader.ReadByte() : true;
    if (visible)
        rect = ReadCommonPartRect(reader).Scaled(scale).ToTRect();
    return visible;
}

bool StoredTextCursor::Next(StoredTextItem &item, QString &text)
{
    StoreReader &reader = *m_reader;
    if (reader.Pos() >= m_pageEnd)
        return false;
    item.Kind = reader.ReadInt32();
    item.Checked = false;
    const auto layout = LayoutOfKind(item.Kind);
    if (!layout)
        ThrowInvalidFileStructure();
    switch (*layout) {
    case RecordLayout::Common:
    case RecordLayout::Text: {
        // Texts and bands are nearly every record: read from the page in memory.
        const bool withText = *layout == RecordLayout::Text;
        if (m_fromBytes && ReadFromBytes(reader, m_scale, withText, item, text))
            return true;
        item.Visible = ReadVisibleRect(reader, m_scale, item.Rect);
        if (item.Visible && withText)
            ReadTextPartText(reader, text);
        return true;
    }
    case RecordLayout::CheckBox:
        item.Visible = ReadVisibleRect(reader, m_scale, item.Rect);
        if (item.Visible)
            item.Checked = ReadCheckBoxPart(reader).Checked;
        return true;
    case RecordLayout::Picture:
    case RecordLayout::Shape:
        break;
    }
    // Pictures and shapes are read whole, with the checks of their readers.
    ObjectRecord record;
    record.Kind = item.Kind;
    ReadRecordBody(reader, record);
    item.Visible = record.Visible;
    if (record.Visible)
        item.Rect = record.Rect().Scaled(m_scale).ToTRect();
    return true;
}
