/*
 * Converts between the binary component stream and the ComponentNode tree. ByteReader walks a
 * borrowed buffer with bounds checks and turns every overrun into the invalid-structure error.
 * ByteWriter appends values in host byte order to a buffer it owns. Read checks the signature and
 * then descends through ReadNode, ReadProperties and ReadValue, each carrying a depth that is
 * refused beyond MaxNesting; Write mirrors that path with WriteNode, WriteProperties and
 * WriteValue. Property lists, child lists, list values and collections all end with a vaNull byte,
 * which the readers peek for before consuming it.
 */
#include "templates/componentstream.h"

#include "platform/errors.h"
#include "platform/rounding.h"
#include "templates/ansicodec.h"

#include <cmath>
#include <cstring>

namespace {

// Every malformed-input case in this file leaves through here, so callers see one error kind
// whichever byte was wrong.
[[noreturn]] void Corrupt()
{
    throw EngineError(KzrText::InvalidFileStructure);
}

// ReadValue and ReadNode compare their depth against this, so deeply nested input fails instead of
// exhausting the stack.
constexpr int MaxNesting = 64;

// Copies the bytes instead of casting the char pointer to T*, so unaligned positions work; the
// caller must already have checked that sizeof(T) bytes remain.
template <typename T> T LoadLittle(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v; // the machines we build for are little-endian
}

// Counterpart of LoadLittle: appends the value's bytes in host order.
template <typename T> void StoreLittle(QByteArray &out, T v)
{
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    out.append(bytes, sizeof v);
}

} // namespace

// A position equal to size() is allowed and leaves the reader at its end; anything outside
// 0..size() counts as corrupt.
void ByteReader::seek(qsizetype pos)
{
    if (pos < 0 || pos > m_data.size())
        Corrupt();
    m_pos = pos;
}

// Throws instead of returning a sentinel, so loops that peek for vaNull stop with an error on
// truncated input rather than spinning.
uint8_t ByteReader::peekByte() const
{
    if (atEnd())
        Corrupt();
    return static_cast<uint8_t>(m_data[m_pos]);
}

uint8_t ByteReader::readByte()
{
    const uint8_t b = peekByte();
    ++m_pos;
    return b;
}

QByteArray ByteReader::readBytes(qsizetype count)
{
    return readView(count).toByteArray();
}

// The count is checked before the view is formed, so a negative or oversized length taken from the
// stream raises the structure error instead of reaching past the buffer.
QByteArrayView ByteReader::readView(qsizetype count)
{
    if (count < 0 || count > remaining())
        Corrupt();
    const QByteArrayView bytes(m_data.constData() + m_pos, count);
    m_pos += count;
    return bytes;
}

// Shared body of the fixed-size readers: bounds check, unaligned load, advance. It ends in a
// return, so it must be the last statement of each function.
#define FSC_READ_FIXED(Type)                                                                       \
    if (remaining() < static_cast<qsizetype>(sizeof(Type)))                                        \
        Corrupt();                                                                                 \
    const Type v = LoadLittle<Type>(m_data.constData() + m_pos);                                   \
    m_pos += sizeof(Type);                                                                         \
    return v;

int16_t ByteReader::readInt16(){FSC_READ_FIXED(int16_t)} uint16_t ByteReader::readUInt16(){
    FSC_READ_FIXED(uint16_t)} int32_t ByteReader::readInt32(){
    FSC_READ_FIXED(int32_t)} int64_t ByteReader::readInt64()
{
    FSC_READ_FIXED(int64_t)
}
float ByteReader::readSingle()
{
    FSC_READ_FIXED(float)
}
double ByteReader::readDouble()
{
    FSC_READ_FIXED(double)
}

#undef FSC_READ_FIXED

// 80-bit extended: sign and 15-bit exponent (bias 16383) over a 64-bit
// mantissa with an explicit integer bit.
double ByteReader::readExtended()
{
    // readView checks all ten bytes at once, before either part is loaded.
    const QByteArrayView raw = readView(10);
    const uint64_t mantissa = LoadLittle<uint64_t>(raw.constData());
    const uint16_t signExponent = LoadLittle<uint16_t>(raw.constData() + 8);
    const bool negative = signExponent & 0x8000;
    const int exponent = signExponent & 0x7FFF;
    // Worked example: 1.0 is stored as exponent 16383 with mantissa 2^63, and ldexp(2^63, 16383 -
    // 16383 - 63) gives 1.0; a zero exponent with a zero mantissa stays 0.
    double v = 0;
    // At the top exponent, a zero fraction below the integer bit means infinity and anything else
    // NaN; shifting left by one drops the integer bit from the test.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else if (exponent != 0 || mantissa != 0)
        v = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    // The sign is applied last, so infinity and NaN take it too, and a negative zero comes back
    // negative.
    return negative ? -v : v;
}

QByteArray ByteReader::readLongBytes()
{
    return readLongView().toByteArray();
}

// A negative length from the stream is caught by readView.
QByteArrayView ByteReader::readLongView()
{
    const int32_t length = readInt32();
    return readView(length);
}

void ByteWriter::writeInt16(int16_t v)
{
    StoreLittle(m_data, v);
}
void ByteWriter::writeInt32(int32_t v)
{
    StoreLittle(m_data, v);
}
void ByteWriter::writeInt64(int64_t v)
{
    StoreLittle(m_data, v);
}
void ByteWriter::writeSingle(float v)
{
    StoreLittle(m_data, v);
}
void ByteWriter::writeDouble(double v)
{
    StoreLittle(m_data, v);
}

void ByteWriter::writeExtended(double v)
{
    // Zero of either sign leaves the mantissa and exponent at 0, so only the sign bit is written.
    uint64_t mantissa = 0;
    uint16_t signExponent = std::signbit(v) ? 0x8000 : 0;
    if (std::isnan(v)) {
        signExponent |= 0x7FFF;
        // NaN gets the top exponent with the integer bit and the top fraction bit set;
        // readExtended reads any nonzero fraction there back as NaN.
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        signExponent |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        // Worked example: 1.0 gives m = 0.5 and e = 1, so the mantissa is 0.5 * 2^64 = 2^63
        // (integer bit set) and the stored exponent is 1 - 1 + 16383 = 16383, which readExtended
        // turns back into 1.0.
        const double m = std::frexp(std::fabs(v), &e); // m in [0.5, 1)
        mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        signExponent |= static_cast<uint16_t>(e - 1 + 16383);
    }
    // The mantissa goes first and the sign and exponent after it, the order in which readExtended
    // loads the ten bytes.
    StoreLittle(m_data, mantissa);
    StoreLittle(m_data, signExponent);
}

// Overwrites four already-written bytes in place; at must lie at least four bytes before pos().
void ByteWriter::patchInt32(qsizetype at, int32_t v)
{
    std::memcpy(m_data.data() + at, &v, sizeof v);
}

namespace ComponentStream {

namespace {

// Pure ASCII is taken as Latin-1 directly. Other bytes are tried as UTF-8, and if that produces a
// replacement character they are decoded from the ANSI code page instead.
QString ReadShortString(ByteReader &reader)
{
    const uint8_t length = reader.readByte();
    const QByteArrayView bytes = reader.readView(length);
    if (TemplateAnsi::IsAscii(bytes))
        return QString::fromLatin1(bytes);
    const QString utf8 = QString::fromUtf8(bytes);
    // Names written by older engines are in the ANSI code page.
    if (utf8.contains(QChar::ReplacementCharacter))
        return TemplateAnsi::Decode(bytes);
    return utf8;
}

// Names go out as UTF-8 behind a one-byte length, so anything longer than 255 bytes is cut at 255.
void WriteShortString(ByteWriter &writer, const QString &s)
{
    QByteArray bytes = s.toUtf8();
    if (bytes.size() > 255)
        bytes.truncate(255);
    writer.writeByte(static_cast<uint8_t>(bytes.size()));
    writer.writeBytes(bytes);
}

// The count is in UTF-16 units. Checking it against half the remaining bytes before doubling it
// keeps count * 2 within the buffer. The bytes are copied into the string as they are, so they are
// taken in host byte order.
QString ReadWideString(ByteReader &reader)
{
    const int32_t count = reader.readInt32();
    if (count < 0 || count > reader.remaining() / 2)
        Corrupt();
    const QByteArrayView bytes = reader.readView(qsizetype(count) * 2);
    QString s(count, Qt::Uninitialized);
    std::memcpy(s.data(), bytes.constData(), bytes.size());
    return s;
}

ComponentValue ReadValue(ByteReader &reader, int depth);

// A property name is a short string with no tag of its own, so the peek sees the name's length
// byte. A zero-length name therefore reads as the vaNull terminator and ends the list.
void ReadProperties(ByteReader &reader, std::vector<ComponentProperty> &out, int depth)
{
    // Enough for most objects, so that the list is not moved while it grows.
    constexpr size_t UsualPropertyCount = 8;
    out.reserve(UsualPropertyCount);
    while (reader.peekByte() != vaNull) {
        ComponentProperty property;
        property.name = ReadShortString(reader);
        property.value = ReadValue(reader, depth);
        out.push_back(std::move(property));
    }
    reader.readByte();
}

// Each item is an optional integer index, recognised by its tag, then a vaList byte, then the
// item's properties up to vaNull; the whole collection ends with another vaNull.
ComponentValue ReadCollection(ByteReader &reader, int depth)
{
    ComponentValue v;
    v.kind = ValueKind::Collection;
    while (reader.peekByte() != vaNull) {
        CollectionItem item;
        const uint8_t tag = reader.peekByte();
        if (tag == vaInt8 || tag == vaInt16 || tag == vaInt32) {
            item.hasIndex = true;
            // Only the integer is kept; the tag check above ensures ReadValue takes an integer
            // branch.
            item.index = ReadValue(reader, depth).integer;
        }
        if (reader.readByte() != vaList)
            Corrupt();
        ReadProperties(reader, item.properties, depth + 1);
        v.items.push_back(std::move(item));
    }
    reader.readByte();
    return v;
}

// Dispatches on one tag byte. Depth rises only for list elements and collections, so scalar values
// share the depth of their property.
ComponentValue ReadValue(ByteReader &reader, int depth)
{
    if (depth > MaxNesting)
        Corrupt();
    const uint8_t tag = reader.readByte();
    ComponentValue v;
    switch (tag) {
    case vaNull:
        v.kind = ValueKind::Null;
        return v;
    case vaList:
        v.kind = ValueKind::List;
        while (reader.peekByte() != vaNull)
            v.list.push_back(ReadValue(reader, depth + 1));
        reader.readByte();
        return v;
    case vaInt8:
        // The byte is reinterpreted as signed, so 0xFF reads as -1.
        return ComponentValue::fromInteger(static_cast<int8_t>(reader.readByte()));
    case vaInt16:
        return ComponentValue::fromInteger(reader.readInt16());
    case vaInt32:
        return ComponentValue::fromInteger(reader.readInt32());
    case vaInt64:
        return ComponentValue::fromInteger(reader.readInt64());
    case vaExtended:
        return ComponentValue::fromFloat(reader.readExtended(), FloatKind::Extended);
    case vaSingle:
        return ComponentValue::fromFloat(reader.readSingle(), FloatKind::Single);
    case vaCurrency:
        // Currency is a fixed-point int64 with four decimals: 1234500 becomes 123.45.
        return ComponentValue::fromFloat(static_cast<double>(reader.readInt64()) / 10000.0,
                                         FloatKind::Currency);
    case vaDate:
        return ComponentValue::fromFloat(reader.readDouble(), FloatKind::Date);
    case vaString:
        // Short string: one length byte, then that many ANSI bytes.
        return ComponentValue::fromString(TemplateAnsi::Decode(reader.readView(reader.readByte())));
    case vaLString:
        return ComponentValue::fromString(TemplateAnsi::Decode(reader.readLongView()));
    case vaWString:
        return ComponentValue::fromString(ReadWideString(reader));
    case vaUTF8String:
        return ComponentValue::fromString(QString::fromUtf8(reader.readLongView()));
    case vaIdent:
        return ComponentValue::fromIdent(ReadShortString(reader));
    case vaFalse:
        return ComponentValue::fromBool(false);
    case vaTrue:
        return ComponentValue::fromBool(true);
    case vaNil:
        v.kind = ValueKind::Nil;
        return v;
    case vaBinary:
        return ComponentValue::fromBinary(reader.readLongBytes());
    // Set members are bare short strings; a zero-length member ends the set, matching the 0 byte
    // that WriteValue puts after the members.
    case vaSet:
        v.kind = ValueKind::Set;
        for (;;) {
            const QString member = ReadShortString(reader);
            if (member.isEmpty())
                break;
            v.set << member;
        }
        return v;
    case vaCollection:
        return ReadCollection(reader, depth + 1);
    default:
        Corrupt();
    }
}

// A node is a class name, an object name, its properties, then child nodes up to vaNull. The flag
// prefix is recognised by its top four bits, which a class name's length byte has only for names
// of 240 bytes or more.
ComponentNode ReadNode(ByteReader &reader, int depth)
{
    if (depth > MaxNesting)
        Corrupt();
    // Optional filer flags: inherited, child position (followed by it), inline.
    const uint8_t prefix = reader.peekByte();
    if ((prefix & 0xF0) == 0xF0) {
        reader.readByte();
        // A child position after the flag byte is read and dropped; the node keeps no trace of the
        // flags.
        if (prefix & 0x02)
            ReadValue(reader, depth);
    }
    ComponentNode node;
    node.className = ReadShortString(reader);
    // An empty class name is rejected.
    if (node.className.isEmpty())
        Corrupt();
    node.name = ReadShortString(reader);
    ReadProperties(reader, node.properties, depth);
    while (reader.peekByte() != vaNull)
        node.children.push_back(ReadNode(reader, depth + 1));
    reader.readByte();
    return node;
}

void WriteValue(ByteWriter &writer, const ComponentValue &v);

void WriteProperties(ByteWriter &writer, const std::vector<ComponentProperty> &properties)
{
    for (const auto &property : properties) {
        WriteShortString(writer, property.name);
        WriteValue(writer, property.value);
    }
    writer.writeByte(vaNull);
}

// Picks the smallest integer tag that holds the value: 100 becomes vaInt8 with one byte, 200
// vaInt16, 70000 vaInt32, and larger magnitudes vaInt64.
void WriteInteger(ByteWriter &writer, int64_t v)
{
    if (v >= INT8_MIN && v <= INT8_MAX) {
        writer.writeByte(vaInt8);
        writer.writeByte(static_cast<uint8_t>(static_cast<int8_t>(v)));
    } else if (v >= INT16_MIN && v <= INT16_MAX) {
        writer.writeByte(vaInt16);
        writer.writeInt16(static_cast<int16_t>(v));
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        writer.writeByte(vaInt32);
        writer.writeInt32(static_cast<int32_t>(v));
    } else {
        writer.writeByte(vaInt64);
        writer.writeInt64(v);
    }
}

// Double shares the extended tag, so such a value reads back as FloatKind::Extended.
void WriteFloat(ByteWriter &writer, const ComponentValue &v)
{
    switch (v.floatKind) {
    case FloatKind::Single:
        writer.writeByte(vaSingle);
        writer.writeSingle(static_cast<float>(v.number));
        return;
    case FloatKind::Currency:
        writer.writeByte(vaCurrency);
        // Scaled by 10000 and rounded half to even, so 123.45 becomes 1234500, the inverse of the
        // reader's division.
        writer.writeInt64(RoundHalfEven64(v.number * 10000.0));
        return;
    case FloatKind::Date:
        writer.writeByte(vaDate);
        writer.writeDouble(v.number);
        return;
    case FloatKind::Extended:
    case FloatKind::Double:
        writer.writeByte(vaExtended);
        writer.writeExtended(v.number);
        return;
    }
}

// ANSI is preferred when every character encodes losslessly: vaString for up to 255 bytes and
// vaLString beyond that. Otherwise the text goes out as vaWString with its UTF-16 code units.
void WriteString(ByteWriter &writer, const QString &s)
{
    bool lossless = true;
    const QByteArray ansi = TemplateAnsi::Encode(s, &lossless);
    if (!lossless) {
        writer.writeByte(vaWString);
        // The count is in UTF-16 code units, which is what ReadWideString expects.
        writer.writeInt32(static_cast<int32_t>(s.size()));
        writer.writeBytes(QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2));
    } else if (ansi.size() <= 255) {
        writer.writeByte(vaString);
        writer.writeByte(static_cast<uint8_t>(ansi.size()));
        writer.writeBytes(ansi);
    } else {
        writer.writeByte(vaLString);
        writer.writeInt32(static_cast<int32_t>(ansi.size()));
        writer.writeBytes(ansi);
    }
}

void WriteValue(ByteWriter &writer, const ComponentValue &v)
{
    switch (v.kind) {
    case ValueKind::Null:
        writer.writeByte(vaNull);
        return;
    case ValueKind::Nil:
        writer.writeByte(vaNil);
        return;
    case ValueKind::List:
        writer.writeByte(vaList);
        for (const auto &item : v.list)
            WriteValue(writer, item);
        writer.writeByte(vaNull);
        return;
    case ValueKind::Integer:
        WriteInteger(writer, v.integer);
        return;
    case ValueKind::Float:
        WriteFloat(writer, v);
        return;
    case ValueKind::String:
        WriteString(writer, v.text);
        return;
    case ValueKind::Ident:
        writer.writeByte(vaIdent);
        WriteShortString(writer, v.text);
        return;
    case ValueKind::False:
        writer.writeByte(vaFalse);
        return;
    case ValueKind::True:
        writer.writeByte(vaTrue);
        return;
    case ValueKind::Binary:
        writer.writeByte(vaBinary);
        writer.writeInt32(static_cast<int32_t>(v.binary.size()));
        writer.writeBytes(v.binary);
        return;
    case ValueKind::Set:
        writer.writeByte(vaSet);
        for (const auto &member : v.set)
            WriteShortString(writer, member);
        // An empty short string ends the set.
        writer.writeByte(0);
        return;
    case ValueKind::Collection:
        writer.writeByte(vaCollection);
        for (const auto &item : v.items) {
            // The index goes out as an ordinary integer value ahead of the vaList byte, where
            // ReadCollection peeks for an integer tag.
            if (item.hasIndex)
                WriteInteger(writer, item.index);
            writer.writeByte(vaList);
            WriteProperties(writer, item.properties);
        }
        writer.writeByte(vaNull);
        return;
    }
}

// No filer flag prefix is written, so a node that was read with one comes back without it.
void WriteNode(ByteWriter &writer, const ComponentNode &node)
{
    WriteShortString(writer, node.className);
    WriteShortString(writer, node.name);
    WriteProperties(writer, node.properties);
    for (const auto &child : node.children)
        WriteNode(writer, child);
    writer.writeByte(vaNull);
}

// Four-byte signature at the start of every stream, checked by Read and written by Write.
const QByteArray Signature = QByteArrayLiteral("TPF0");

} // namespace

ComponentNode Read(ByteReader &reader)
{
    // The whole signature must match; a buffer shorter than four bytes fails inside readBytes.
    if (reader.readBytes(4) != Signature)
        Corrupt();
    return ReadNode(reader, 0);
}

// Any bytes after the root node's closing vaNull are not examined.
ComponentNode Read(const QByteArray &data)
{
    ByteReader reader(data);
    return Read(reader);
}

void Write(ByteWriter &writer, const ComponentNode &node)
{
    writer.writeBytes(Signature);
    WriteNode(writer, node);
}

// Starts from an empty buffer, so the result holds exactly the signature and the tree.
QByteArray Write(const ComponentNode &node)
{
    ByteWriter writer;
    Write(writer, node);
    return writer.data();
}

} // namespace ComponentStream
