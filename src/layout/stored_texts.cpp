#include "layout/stored_texts.h"

#include "layout/reportstore.h"

StoredTextCursor::StoredTextCursor(PageStore &store, int32_t pageNumber)
    : m_cursor(store, pageNumber), m_scale(ScaleForReading(store))
{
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
        item.Visible = ReadVisibleRect(reader, m_scale, item.Rect);
        return true;
    case RecordLayout::Text:
        item.Visible = ReadVisibleRect(reader, m_scale, item.Rect);
        if (item.Visible)
            ReadTextPartText(reader, text);
        return true;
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
