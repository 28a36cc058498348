/*
 * Renders a DesktopTable or a RecordSet as one string, so a test can compare a whole table with a
 * single equality check. Both renderers build the same header of field names with numeric types,
 * and both use ValueText for each value.
 */
#pragma once

#include "connect/desktop_table.h"
#include "platform/memory_recordset.h"

#include <QStringList>

// A table as one line of text for comparing against expected values:
// "Name:type,...|value|value|..." with "~" for null and blobs in hex.
inline QString ValueText(const QVariant &value, TFieldType type)
{
    if (value.isNull())
        return QStringLiteral("~");
    // Bytes become lowercase hex unless the field is a memo, whose bytes go to FieldValueText as
    // text; bytes 0x01 0xAB give "0x01ab".
    if (value.typeId() == QMetaType::QByteArray && type != ftMemo)
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
    return FieldValueText(value, type);
}

inline QString TableText(const DesktopTable &table)
{
    QStringList parts;
    QStringList names;
    for (const FieldDef &f : table.Fields)
        names << QStringLiteral("%1:%2").arg(f.Name).arg(int(f.DataType));
    parts << names.join(u',');
    // Row ends are not marked: cells follow one another in the same '|' list, and cell c takes its
    // type from Fields[c].
    for (const auto &row : table.Rows)
        for (size_t c = 0; c < row.size(); ++c)
            parts << ValueText(row[c], table.Fields[c].DataType);
    return parts.join(u'|');
}

inline QString RecordSetText(RecordSet &set)
{
    QStringList parts;
    QStringList names;
    for (int i = 0; i < set.FieldDefCount(); ++i)
        names << QStringLiteral("%1:%2")
                     .arg(set.FieldDefAt(i).Name)
                     .arg(int(set.FieldDefAt(i).DataType));
    parts << names.join(u',');
    for (set.First(); !set.Eof(); set.Next())
        for (int i = 0; i < set.FieldCount(); ++i)
            parts << ValueText(set.Fields(i).Value(), set.Fields(i).DataType());
    return parts.join(u'|');
}
