#pragma once

#include "templates/componenttree.h"

#include <QByteArray>

// The binary component stream: signature "TPF0", class name, object name,
// property name/value pairs with one-byte value tags, an end marker, the
// children and a second end marker. Names are short strings (one length byte).
// Every structural fault raises EngineError "KZR-00004: Invalid file
// structure."; lengths are checked against the bytes that remain.

// Reads from a byte buffer with bounds checks.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray &data, qsizetype pos = 0) : m_data(data), m_pos(pos) {}

    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    void seek(qsizetype pos);

    uint8_t peekByte() const;
    uint8_t readByte();
    int16_t readInt16();
    uint16_t readUInt16();
    int32_t readInt32();
    int64_t readInt64();
    float readSingle();
    double readDouble();
    double readExtended();
    QByteArray readBytes(qsizetype count);
    // The next bytes without a copy; valid while the buffer is.
    QByteArrayView readView(qsizetype count);
    // A 32-bit length followed by that many bytes.
    QByteArray readLongBytes();
    QByteArrayView readLongView();

private:
    const QByteArray &m_data;
    qsizetype m_pos;
};

// Appends little-endian values to a byte buffer.
class ByteWriter
{
public:
    QByteArray &data() { return m_data; }
    qsizetype pos() const { return m_data.size(); }

    void writeByte(uint8_t v) { m_data.append(static_cast<char>(v)); }
    void writeInt16(int16_t v);
    void writeInt32(int32_t v);
    void writeInt64(int64_t v);
    void writeSingle(float v);
    void writeDouble(double v);
    void writeExtended(double v);
    void writeBytes(const QByteArray &bytes) { m_data.append(bytes); }
    void patchInt32(qsizetype at, int32_t v);

private:
    QByteArray m_data;
};

namespace ComponentStream {

// One-byte value tags of the stream.
enum Tag : uint8_t
{
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

// Reads a signed component ("TPF0" first) at the reader's position.
ComponentNode Read(ByteReader &reader);
ComponentNode Read(const QByteArray &data);

// Writes a signed component.
void Write(ByteWriter &writer, const ComponentNode &node);
QByteArray Write(const ComponentNode &node);

} // namespace ComponentStream
