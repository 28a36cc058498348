/*
 * Implements the byte-level reading and writing of page stores: little-endian fields, and strings
 * as a 32-bit count followed by UTF-16 code units, or ANSI bytes in older variants. StoreWriter
 * writes either straight to the device or into PendingWrites, which collects a page and sends it
 * in one write, on this thread or through a BackgroundWrites queue. Copies of sent bytes live in
 * pooled rooms shared with readers. StoreReader reads from the device or from a span in memory and
 * checks every length against its limit before reading or allocating. Before the writer seeks the
 * device to patch or read back bytes outside the pending ones, it hands those bytes over with
 * HandTo.
 */
#include "layout/storeio.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

void ThrowInvalidFileStructure()
{
    throw EngineError(KzrText::InvalidFileStructure);
}

StoreVariant StoreVariant::ForEngineVersion(int major, int mini, int micro, int nano)
{
    StoreVariant v;
    const auto key = std::make_tuple(major, mini, micro, nano);
    v.HasVisibleByte = key >= std::make_tuple(2, 1, 2, 0);
    v.WideStrings = major >= 3;
    v.ColorValues = major >= 3;
    return v;
}

namespace {
[[noreturn]] void ThrowWriteError(const QIODevice &device)
{
    throw EngineError(PageFileWriteError(device));
}
} // namespace

// The first free room that is large enough wins, even if it is much larger; given reports that
// room's full capacity. Allocation happens outside the lock. The deleter holds the pool through
// shared_from_this, so the pool must be owned by a shared_ptr, and it outlives every room it
// handed out.
std::shared_ptr<char[]> RoomPool::Take(size_t capacity, size_t &given)
{
    Room room;
    {
        std::lock_guard lock(m_mutex);
        const auto fits = std::find_if(m_free.begin(), m_free.end(),
                                       [&](const Room &r) { return r.Capacity >= capacity; });
        if (fits != m_free.end()) {
            room = std::move(*fits);
            m_free.erase(fits);
        }
    }
    if (!room.Bytes)
        room = {std::make_unique_for_overwrite<char[]>(capacity), capacity};
    given = room.Capacity;
    char *bytes = room.Bytes.release();
    return std::shared_ptr<char[]>(bytes, [pool = shared_from_this(), capacity = given](char *b) {
        pool->GiveBack({std::unique_ptr<char[]>(b), capacity});
    });
}

// A room given back past the limit is freed when the argument goes out of scope.
void RoomPool::GiveBack(Room room)
{
    // As many as a reader on another thread may hold at once, and a few more.
    constexpr size_t MaxFree = 32;
    std::lock_guard lock(m_mutex);
    if (m_free.size() < MaxFree)
        m_free.push_back(std::move(room));
}

// The new size is at least double the old one, e.g. capacity 4096 with size 4000 and more 200
// gives max(8192, 4200, 4096) = 8192. The last bytes sent sat at the start of the old room, so
// HandedOver can no longer serve them.
void PendingWrites::Grow(size_t more)
{
    const size_t capacity = std::max({m_capacity * 2, m_size + more, size_t{4096}});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size != 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
    m_handedBase = -1;
}

void PendingWrites::WriteInBackground(QIODevice &device)
{
    if (!m_background)
        m_background = std::make_unique<BackgroundWrites>(device);
}

// After the drain, the last bytes sent are no longer at the start of m_bytes, so nothing is
// offered for handing over until the next Send.
void PendingWrites::WriteInForeground()
{
    if (!m_background)
        return;
    m_background->Drain();
    m_background.reset();
    m_sent.reset();
    m_handedBase = -1;
}

// With a background writer, the bytes are copied to a pooled room, and m_sent aliases it for
// HandedOver. Otherwise they are written at Base at once. Either way m_size becomes 0, but the
// bytes stay at the start of m_bytes.
void PendingWrites::Send(QIODevice &device)
{
    if (m_size == 0)
        return;
    if (m_background) {
        std::shared_ptr<char[]> room = TakeRoom(m_size);
        std::memcpy(room.get(), m_bytes.get(), m_size);
        m_sent = std::shared_ptr<const char>(room, room.get());
        m_background->Queue(Base, m_sent, static_cast<int64_t>(m_size));
    } else {
        const auto size = static_cast<qint64>(m_size);
        if (!device.seek(Base) || !WriteWhole(device, m_bytes.get(), size))
            ThrowWriteError(device);
    }
    m_handedBase = Base;
    Base = End();
    m_handedEnd = Base;
    m_size = 0; // keeps the room for the next page
}

void PendingWrites::HandTo(QIODevice &device)
{
    Send(device);
    if (m_background)
        m_background->Drain();
}

// Sent bytes at [1000, 1600) with from = 1200 give m_sent + 200 in the background, or else a copy
// of 400 bytes. A Seek since the send moves Base away from m_handedEnd, which makes the result
// null.
std::shared_ptr<const char> PendingWrites::HandedOver(int64_t from)
{
    if (m_size != 0 || m_handedBase < 0 || Base != m_handedEnd || from < m_handedBase ||
        from > Base)
        return nullptr;
    if (m_background)
        return std::shared_ptr<const char>(m_sent, m_sent.get() + (from - m_handedBase));
    const auto size = static_cast<size_t>(Base - from);
    std::shared_ptr<char[]> copy = TakeRoom(size);
    std::memcpy(copy.get(), m_bytes.get() + (from - m_handedBase), size);
    return std::shared_ptr<const char>(copy, copy.get());
}

// Sizes are rounded up to the next whole granule and always gain one: 20000 becomes 32768, and
// 16384 also becomes 32768.
std::shared_ptr<char[]> PendingWrites::TakeRoom(size_t size)
{
    // Pages differ in size by a few bytes; rooms a little larger fit them all.
    constexpr size_t Granule = 16 << 10;
    if (!m_pool)
        m_pool = std::make_shared<RoomPool>();
    size_t given = 0;
    return m_pool->Take((size / Granule + 1) * Granule, given);
}

// WriteBytes comes here only without pending writes or with nothing to write.
void StoreWriter::WriteBytesToDevice(const char *data, int64_t size)
{
    if (size <= 0 || m_pending)
        return;
    if (!WriteWhole(m_device, data, size))
        ThrowWriteError(m_device);
}

void StoreWriter::WriteBytes(const QByteArray &bytes)
{
    WriteBytes(bytes.constData(), bytes.size());
}

// The float's raw IEEE bits go out as an int32; ReadFloat copies them back.
void StoreWriter::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteInt32(static_cast<int32_t>(bits));
}

void StoreWriter::WriteUnitsSwapped(const QString &text)
{
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian(text.at(i).unicode(), units.data() + 2 * i);
    WriteBytes(units);
}

// The fast path copies the count and units into the stack buffer only when both fit, so Int32
// there never flushes. Otherwise the collected fields go first, which keeps the file order.
void FieldRun::String(const QString &text)
{
    const qsizetype bytes = text.size() * 2;
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && 4 + bytes <= m_end - m_at) {
        Int32(static_cast<int32_t>(text.size()));
        std::memcpy(m_at, text.constData(), bytes);
        m_at += bytes;
        return;
    }
    Done();
    m_writer.WriteString(text);
}

void StoreWriter::PatchInt32(int64_t pos, int32_t value)
{
    char buf[4];
    qToLittleEndian(value, buf);
    WriteAt(pos, buf, 4);
}

// Bytes still pending are patched in memory. Otherwise the pending bytes reach the device first,
// so the patch cannot be overwritten later and Pos() stays the same.
void StoreWriter::WriteAt(int64_t pos, const char *data, int64_t size)
{
    if (m_pending && pos >= m_pending->Base && pos + size <= m_pending->End()) {
        std::memcpy(m_pending->Data() + (pos - m_pending->Base), data, size);
        return;
    }
    if (m_pending)
        m_pending->HandTo(m_device);
    const int64_t back = Pos();
    if (!m_device.seek(pos) || !WriteWhole(m_device, data, size) || !m_device.seek(back))
        ThrowWriteError(m_device);
}

// A failed read-back counts as a broken file, not as a write error.
void StoreWriter::ReadBackFromDevice(int64_t pos, char *data, int64_t size)
{
    if (m_pending)
        m_pending->HandTo(m_device);
    const int64_t back = Pos();
    if (!m_device.seek(pos) || m_device.read(data, size) != size || !m_device.seek(back))
        ThrowInvalidFileStructure();
}

int64_t StoreWriter::DevicePos() const
{
    return m_device.pos();
}

// With pending writes the device is not seeked here; moving Base makes the next Send write at pos.
void StoreWriter::Seek(int64_t pos)
{
    if (m_pending) {
        if (pos == m_pending->End())
            return;
        m_pending->HandTo(m_device);
        m_pending->Base = pos;
        return;
    }
    if (!m_device.seek(pos))
        ThrowWriteError(m_device);
}

StoreReader::StoreReader(QIODevice &device, StoreVariant variant)
    : StoreReader(device, variant, device.size())
{
}

StoreReader::StoreReader(QIODevice &device, StoreVariant variant, int64_t size)
    : m_device(&device), m_variant(variant), m_size(size), m_limit(size)
{
}

// Positions run up to end, but only [start, end) exists; a seek before start has no device and
// throws.
StoreReader::StoreReader(const char *bytes, int64_t start, int64_t end, StoreVariant variant)
    : m_device(nullptr), m_variant(variant), m_size(end), m_limit(end),
      m_span(QByteArray::fromRawData(bytes, end - start)), m_spanStart(start), m_spanEnd(end),
      m_spanPos(start)
{
}

QIODevice &StoreReader::Device() const
{
    if (!m_device)
        ThrowInvalidFileStructure();
    return *m_device;
}

// Comparing with m_limit - Pos() avoids adding count to the position, which could overflow.
void StoreReader::Need(int64_t count) const
{
    if (count < 0 || count > m_limit - Pos())
        ThrowInvalidFileStructure();
}

// A read running past the span's end moves the device to the span position and reads the whole
// count from there.
void StoreReader::ReadRaw(char *data, int64_t count)
{
    Need(count);
    if (m_spanPos >= 0) {
        if (m_spanPos + count <= m_spanStart + m_span.size()) {
            std::memcpy(data, m_span.constData() + (m_spanPos - m_spanStart), count);
            m_spanPos += count;
            return;
        }
        LeaveSpan();
    }
    if (Device().read(data, count) != count)
        ThrowInvalidFileStructure();
}

// LeaveSpan first, so Seek goes to the device rather than into the old span.
void StoreReader::LoadSpan(int64_t start, int64_t end)
{
    if (start < 0 || end < start || end > m_size)
        ThrowInvalidFileStructure();
    LeaveSpan();
    Seek(start);
    QByteArray bytes(end - start, Qt::Uninitialized);
    if (Device().read(bytes.data(), bytes.size()) != bytes.size())
        ThrowInvalidFileStructure();
    m_span = std::move(bytes);
    m_spanStart = start;
    m_spanEnd = end;
    m_spanPos = start;
}

void StoreReader::LeaveSpan()
{
    if (m_spanPos < 0)
        return;
    const int64_t pos = m_spanPos;
    m_spanPos = -1;
    m_span.clear();
    if (!Device().seek(pos))
        ThrowInvalidFileStructure();
}

int32_t StoreReader::ReadInt32FromDevice()
{
    char buf[4];
    ReadRaw(buf, 4);
    return qFromLittleEndian<int32_t>(buf);
}

bool StoreReader::ReadByteFromDevice()
{
    char b;
    ReadRaw(&b, 1);
    return b != 0;
}

float StoreReader::ReadFloat()
{
    const uint32_t bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

QString StoreReader::ReadString()
{
    // An empty string read back is empty, not null.
    QString text(0, Qt::Uninitialized);
    ReadString(text);
    return text;
}

// A negative ANSI count is rejected by ReadBytes. Need runs before resize, so a broken count never
// allocates more than the bytes left.
void StoreReader::ReadString(QString &text)
{
    const int32_t count = ReadInt32();
    if (!m_variant.WideStrings) {
        text = DecodeAnsi(ReadBytes(count));
        return;
    }
    if (count < 0)
        ThrowInvalidFileStructure();
    Need(int64_t(count) * 2);
    // Resizing keeps the room of a string that holds its buffer alone.
    text.resize(count);
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    ReadRaw(reinterpret_cast<char *>(units), int64_t(count) * 2);
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        for (int32_t i = 0; i < count; ++i)
            units[i] = qFromLittleEndian(units[i]);
    }
}

QByteArray StoreReader::ReadBytes(int64_t count)
{
    Need(count);
    QByteArray bytes(count, Qt::Uninitialized);
    ReadRaw(bytes.data(), count);
    return bytes;
}

void StoreReader::SkipOnDevice(int64_t count)
{
    Need(count);
    Seek(Pos() + count);
}

int64_t StoreReader::Pos() const
{
    return m_spanPos >= 0 ? m_spanPos : Device().pos();
}

// The span's end still counts as inside it; any other position drops the span.
void StoreReader::Seek(int64_t pos)
{
    if (pos < 0 || pos > m_size)
        ThrowInvalidFileStructure();
    if (m_spanPos >= 0 && pos >= m_spanStart && pos <= m_spanStart + m_span.size()) {
        m_spanPos = pos;
        return;
    }
    m_spanPos = -1;
    m_span.clear();
    if (!Device().seek(pos))
        ThrowInvalidFileStructure();
}

void StoreReader::SetLimit(int64_t limit)
{
    if (limit < 0 || limit > m_size)
        ThrowInvalidFileStructure();
    m_limit = limit;
}
