#pragma once

#include "layout/background_writes.h"

#include <QByteArray>
#include <QString>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QIODevice;

// Which layout the object records of a store follow; chosen by the engine
// version in the store's header.
struct StoreVariant
{
    bool HasVisibleByte = true; // engines 2.1.2.0 and later
    bool WideStrings = true;    // engines of major version 3 and later: UTF-16
    bool ColorValues = true;    // major version 3 and later; older ones carry colour indices

    static StoreVariant Current() { return {}; }
    static StoreVariant ForEngineVersion(int major, int mini, int micro, int nano);
};

// Rooms that bytes were copied to come back here once nobody holds them, so
// that the next copies go to memory that is mapped already instead of fresh
// pages the system must fault in and clear. Any thread may give a room back.
class RoomPool : public std::enable_shared_from_this<RoomPool>
{
public:
    // A room of at least capacity bytes; given is set to its size.
    std::shared_ptr<char[]> Take(size_t capacity, size_t &given);

private:
    struct Room
    {
        std::unique_ptr<char[]> Bytes;
        size_t Capacity = 0;
    };
    void GiveBack(Room room);

    std::mutex m_mutex;
    std::vector<Room> m_free;
};

// Bytes written but not yet handed to the device: a page store collects a
// page's records here and hands them over in one write, so that formatting
// does not pay a system call per field. Written in the background, the
// bytes sent are copied to a room of their own that a writer thread takes to
// the device; the room collecting the records stays with the formatting
// thread and hot in its cache. Handing that room over instead and collecting
// the next page into one the writer had just read cost a million-row run a
// quarter of its time in cache misses, far more than the copy.
class PendingWrites
{
public:
    int64_t Base = 0; // device offset of the first pending byte

    int64_t End() const { return Base + static_cast<int64_t>(m_size); }
    size_t Size() const { return m_size; }
    char *Data() { return m_bytes.get(); }
    // Every field of every page passes here: a plain copy into room made
    // ahead, with no zero-filling of bytes about to be overwritten.
    void Append(const char *data, size_t size)
    {
        if (size > m_capacity - m_size)
            Grow(size);
        if (size != 0)
            std::memcpy(m_bytes.get() + m_size, data, size);
        m_size += size;
    }
    // Room for size bytes at the end, counted as written: the caller fills
    // them. The slack bytes after them may be scribbled on too, so that a
    // caller may copy in pieces of a fixed size.
    char *Extend(size_t size, size_t slack)
    {
        if (size + slack > m_capacity - m_size)
            Grow(size + slack);
        char *at = m_bytes.get() + m_size;
        m_size += size;
        return at;
    }
    // From now on the bytes sent reach the device on a thread of its own.
    void WriteInBackground(QIODevice &device);
    // Waits for the writes sent and ends the thread; later ones are made here again.
    void WriteInForeground();
    bool WritesInBackground() const { return m_background != nullptr; }
    // Sends the pending bytes at Base on their way to the device;
    // afterwards Base is their end. Written in the background they may not
    // be there yet; a write that failed meanwhile is raised here.
    void Send(QIODevice &device);
    // Sends the pending bytes and waits until the device holds everything
    // sent: the step before anybody touches the device.
    void HandTo(QIODevice &device);
    // The bytes sent last, from device offset from up to Base, while
    // nothing was appended since; null otherwise. They stay as they are
    // however long the taker keeps them. Written in the background they are
    // the writer's own bytes; otherwise a copy to a room of its own, which
    // comes back for later copies once its holders let it go.
    std::shared_ptr<const char> HandedOver(int64_t from);

private:
    void Grow(size_t more);
    std::shared_ptr<char[]> TakeRoom(size_t size);

    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
    // Made when bytes are copied for the first time.
    std::shared_ptr<RoomPool> m_pool;
    // The bytes sent last lie at [m_handedBase, m_handedEnd) of the device;
    // at the start of the room, or in m_sent when written in the background.
    int64_t m_handedBase = -1;
    int64_t m_handedEnd = -1;
    std::shared_ptr<const char> m_sent;
    std::unique_ptr<BackgroundWrites> m_background;
};

// Appends the little-endian fields of page stores and static files to a
// device, directly or through pending writes. Any failed write throws
// EngineError naming the device's problem.
class StoreWriter
{
public:
    explicit StoreWriter(QIODevice &device) : m_device(device) {}
    StoreWriter(QIODevice &device, PendingWrites &pending) : m_device(device), m_pending(&pending)
    {
    }

    void WriteInt32(int32_t value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        if (m_pending) {
            // The usual case, a field of a page collected in memory, stays inline.
            m_pending->Append(bytes, 4);
            return;
        }
        WriteBytes(bytes, 4);
    }
    void WriteByte(bool value)
    {
        const char b = value ? 1 : 0;
        WriteBytes(&b, 1);
    }
    void WriteFloat(float value);
    // A 32-bit count of UTF-16 code units, then the code units.
    void WriteString(const QString &text)
    {
        WriteInt32(static_cast<int32_t>(text.size()));
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            // constData, not utf16: that one copies a null string to terminate it.
            WriteBytes(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
        } else {
            WriteUnitsSwapped(text);
        }
    }
    void WriteBytes(const QByteArray &bytes);
    // Room for the next size bytes, to be filled at once by the caller, as
    // PendingWrites::Extend gives it; none when writing to the device directly.
    char *Room(size_t size, size_t slack)
    {
        return m_pending ? m_pending->Extend(size, slack) : nullptr;
    }
    void WriteBytes(const char *data, int64_t size)
    {
        if (m_pending && size > 0) {
            m_pending->Append(data, static_cast<size_t>(size));
            return;
        }
        WriteBytesToDevice(data, size);
    }
    // Overwrites a 32-bit value at pos and returns to where writing was.
    void PatchInt32(int64_t pos, int32_t value);
    // What was written at pos, which lies before Pos().
    int32_t WrittenInt32(int64_t pos)
    {
        char buf[4];
        ReadBack(pos, buf, 4);
        return qFromLittleEndian<int32_t>(buf);
    }
    bool WrittenByte(int64_t pos)
    {
        char b;
        ReadBack(pos, &b, 1);
        return b != 0;
    }

    int64_t Pos() const { return m_pending ? m_pending->End() : DevicePos(); }
    void Seek(int64_t pos);
    QIODevice &Device() { return m_device; }

private:
    void WriteBytesToDevice(const char *data, int64_t size);
    void WriteUnitsSwapped(const QString &text);
    int64_t DevicePos() const;
    // Bytes still pending, the usual case, are copied inline.
    void ReadBack(int64_t pos, char *data, int64_t size)
    {
        if (m_pending && pos >= m_pending->Base && pos + size <= m_pending->End()) {
            std::memcpy(data, m_pending->Data() + (pos - m_pending->Base), size);
            return;
        }
        ReadBackFromDevice(pos, data, size);
    }
    void ReadBackFromDevice(int64_t pos, char *data, int64_t size);
    void WriteAt(int64_t pos, const char *data, int64_t size);

    QIODevice &m_device;
    PendingWrites *m_pending = nullptr;
};

// Collects the small fields of a record part on the stack and hands them to
// the writer in one piece: a record's dozen fields would otherwise cost a
// call each. Nothing reaches the writer before Done (or a string too long
// for the room left).
class FieldRun
{
public:
    explicit FieldRun(StoreWriter &writer) : m_writer(writer) {}
    FieldRun(const FieldRun &) = delete;
    FieldRun &operator=(const FieldRun &) = delete;

    void Int32(int32_t value)
    {
        if (m_end - m_at < 4)
            Done();
        qToLittleEndian(value, m_at);
        m_at += 4;
    }
    void Byte(bool value)
    {
        if (m_at == m_end)
            Done();
        *m_at++ = value ? 1 : 0;
    }
    // As StoreWriter::WriteString writes it.
    void String(const QString &text);
    // Hands the collected fields to the writer.
    void Done()
    {
        m_writer.WriteBytes(m_bytes, m_at - m_bytes);
        m_at = m_bytes;
    }

private:
    StoreWriter &m_writer;
    char m_bytes[256];
    char *m_at = m_bytes;
    char *const m_end = m_bytes + sizeof(m_bytes);
};

// Reads those fields back within [start, limit) of a device. A read that
// would pass the limit, a negative or impossible length throws
// "KZR-00004: Invalid file structure.", so a broken file never makes a
// reader allocate more than the bytes it holds.
class StoreReader
{
public:
    StoreReader(QIODevice &device, StoreVariant variant);
    // For a device whose size the caller knows already (a complete page
    // store), so that opening a reader costs no system call.
    StoreReader(QIODevice &device, StoreVariant variant, int64_t size);
    // Over bytes in memory that stood at [start, end) of a store: positions
    // stay those of the store, and nothing outside the bytes can be read.
    // The bytes must outlive the reader.
    StoreReader(const char *bytes, int64_t start, int64_t end, StoreVariant variant);

    // The usual cases, fields of a page held in memory, stay inline.
    int32_t ReadInt32()
    {
        if (InSpan(4)) {
            int32_t value;
            std::memcpy(&value, SpanData(), 4);
            m_spanPos += 4;
            return qFromLittleEndian(value);
        }
        return ReadInt32FromDevice();
    }
    uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadInt32()); }
    bool ReadByte()
    {
        if (InSpan(1))
            return m_span.constData()[m_spanPos++ - m_spanStart] != 0;
        return ReadByteFromDevice();
    }
    float ReadFloat();
    QString ReadString();
    // The same into text, reusing its room: for readers that decode many
    // strings one after the other.
    void ReadString(QString &text);
    // Passes over a string as ReadString reads it, with the same checks.
    void SkipString()
    {
        const int32_t count = ReadInt32();
        Skip(m_variant.WideStrings ? int64_t(count) * 2 : int64_t(count));
    }
    QByteArray ReadBytes(int64_t count);
    void Skip(int64_t count)
    {
        if (InSpan(count)) {
            m_spanPos += count;
            return;
        }
        SkipOnDevice(count);
    }

    // The bytes the span holds from the position on, up to the limit; none
    // while reading from the device. A reader that parses them itself passes
    // over what it took with Skip.
    std::pair<const char *, int64_t> BytesAhead() const
    {
        if (m_spanPos < 0)
            return {nullptr, 0};
        return {SpanData(), std::max<int64_t>(0, std::min(m_limit, m_spanEnd) - m_spanPos)};
    }

    int64_t Pos() const;
    // Moves within the device; a position outside [0, Size()] is a broken file.
    void Seek(int64_t pos);
    // Reads [start, end) of the device into memory at once and serves reads
    // there from then on, so that a page's many small fields cost no device
    // call each. A seek outside the span goes back to the device.
    void LoadSpan(int64_t start, int64_t end);
    int64_t Size() const { return m_size; }
    int64_t Remaining() const { return m_limit - Pos(); }
    // Reads stop at limit from now on (the end of a page record); never beyond the device.
    void SetLimit(int64_t limit);
    int64_t Limit() const { return m_limit; }

    const StoreVariant &Variant() const { return m_variant; }
    void SetVariant(StoreVariant variant) { m_variant = variant; }

private:
    // True when count bytes from the position lie in the span and before the limit.
    bool InSpan(int64_t count) const
    {
        return m_spanPos >= 0 && count >= 0 && count <= std::min(m_limit, m_spanEnd) - m_spanPos;
    }
    const char *SpanData() const { return m_span.constData() + (m_spanPos - m_spanStart); }
    void Need(int64_t count) const;
    void ReadRaw(char *data, int64_t count);
    int32_t ReadInt32FromDevice();
    bool ReadByteFromDevice();
    void SkipOnDevice(int64_t count);
    void LeaveSpan();
    // The device behind the reader; a reader over bytes in memory has none.
    QIODevice &Device() const;

    QIODevice *m_device;
    StoreVariant m_variant;
    int64_t m_size;
    int64_t m_limit;
    QByteArray m_span;
    int64_t m_spanStart = 0;
    int64_t m_spanEnd = 0;
    int64_t m_spanPos = -1; // -1 while reading from the device
};

[[noreturn]] void ThrowInvalidFileStructure();
