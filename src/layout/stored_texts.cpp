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

StoredTextCursor::StoredTextCursor(PageStore &store, int32_t pageNumber)
    : m_cursor(store, pageNumber), m_scale(ScaleForReading(store))
{
    const StoreVariant variant = m_cursor.Reader().Variant();
    m_fromBytes = QSysInfo::ByteOrder == QSysInfo::LittleEndian && variant.HasVisibleByte &&
                  variant.WideStrings && variant.ColorValues;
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
    if (m_cursor.AtEnd())
        return false;
    StoreReader &reader = m_cursor.Reader();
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
