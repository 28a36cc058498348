/*
 * Decodes a dBASE or FoxPro table from the raw bytes of its .dbf file and an optional memo file
 * into a DesktopTable of field definitions and rows of QVariant values. Read parses the fixed
 * header, picks a text decoder from the header's language driver byte or the fallback, then builds
 * the column layout from the field descriptors. The layout, the decoder and a MemoFile are shared
 * by one RecordDecoder, which turns each live record into a row. MemoFile and RecordDecoder hold
 * references to those bytes, that layout and that decoder, so they must not outlive the locals in
 * Read. ReadFile loads the table and finds its memo file beside it before calling Read.
 */
#include "connect/dbase_reader.h"

#include "platform/codepage.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTime>
#include <QtEndian>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Both the file header and each field descriptor take 32 bytes, so descriptors start at offset 32
// and step by 32.
constexpr int HeaderSize = 32;
constexpr int DescriptorSize = 32;
// A descriptor starting with DescriptorEnd ends the field list. EndOfData ends both the record
// area and an unmarked memo block. DeletedMark in a record's first byte marks the record deleted.
constexpr char DescriptorEnd = 0x0D;
constexpr char EndOfData = 0x1A;
constexpr char DeletedMark = '*';

// Every format error goes through here, so each message carries one prefix. It never returns, so
// callers can use it on paths that return values.
[[noreturn]] void Invalid(const QString &why)
{
    throw RecordSetError(QStringLiteral("Invalid dBASE table: ") + why);
}

// Reads four bytes as an unsigned integer, least significant byte first; bytes 01 00 00 00 give 1.
// The cast to unsigned char keeps bytes of 0x80 and above from sign-extending.
quint32 LittleEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// FoxPro memo headers store numbers most significant byte first; bytes 00 00 02 00 give 512.
quint32 BigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[3]) | quint32(u[2]) << 8 | quint32(u[1]) << 16 | quint32(u[0]) << 24;
}

int LittleEndian16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return u[0] | u[1] << 8;
}

int BigEndian16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return u[1] | u[0] << 8;
}

bool IsVisualFoxPro(unsigned char version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

bool UsesFoxProMemo(unsigned char version)
{
    return IsVisualFoxPro(version) || version == 0xF5 || version == 0xFB;
}

// One field of a record. Offset counts from the record's start, where byte 0 is the deletion mark,
// and Length is the field's width in bytes. NullBit and LengthBit index bits of the hidden
// null-flags field, and -1 means the column has none.
struct Column
{
    QString Name;
    char Type = 'C';
    int Offset = 0;
    int Length = 0;
    int Decimals = 0;
    int NullBit = -1;
    int LengthBit = -1; // variable-length fields: the bit that says "shorter"
    TFieldType FieldType = ftString;
};

// Memo blocks by number, each read once so that records sharing a block
// share its value; overlapping blocks cannot multiply the memo's size.
class MemoFile
{
public:
    // Keeps a reference to the memo bytes, which must outlive this object. The block size is read
    // big-endian at offset 6 for FoxPro and little-endian at offset 20 otherwise. A file too short
    // to hold that header keeps 512.
    MemoFile(const QByteArray &bytes, bool foxPro) : m_bytes(bytes), m_foxPro(foxPro)
    {
        if (foxPro && m_bytes.size() >= 8) {
            const int size = BigEndian16(m_bytes.constData() + 6);
            // A zero size would put every block at offset 0, so it falls back to 64.
            m_blockSize = size > 0 ? size : 64;
        } else if (!foxPro && m_bytes.size() >= 22) {
            const int size = LittleEndian16(m_bytes.constData() + 20);
            // dBASE III leaves it zero; its blocks are always 512 bytes.
            m_blockSize = size >= 32 ? size : 512;
        }
        // The budget caps the bytes that all distinct blocks may return together. A 1000-byte memo
        // allows 67536 bytes, so records pointing into overlapping blocks fail instead of growing
        // memory without bound.
        m_budget = 2 * m_bytes.size() + 65536;
    }

    // Block 0 means no memo. A repeated number returns the cached value without spending budget
    // again; only newly read blocks count against the budget.
    QByteArray Block(quint32 number)
    {
        if (number == 0)
            return QByteArray();
        const auto cached = m_blocks.find(number);
        if (cached != m_blocks.end())
            return cached->second;
        // The block number times the block size gives the byte offset; block 10 with 512-byte
        // blocks starts at 5120. qint64 keeps large numbers from overflowing.
        QByteArray value = ReadBlock(qint64(number) * m_blockSize);
        m_budget -= value.size();
        if (m_budget < 0)
            Invalid(QStringLiteral("its memo blocks overlap"));
        m_blocks.emplace(number, value);
        return value;
    }

private:
    // An offset outside the file gives a null QByteArray, which MemoValue reads as no value. A
    // FoxPro block starts with an 8-byte header, and the big-endian length at +4 is clipped to the
    // bytes left in the file.
    QByteArray ReadBlock(qint64 at) const
    {
        const qint64 size = m_bytes.size();
        if (at < 0 || at >= size)
            return QByteArray();
        const char *data = m_bytes.constData();
        if (m_foxPro) {
            if (at + 8 > size)
                return QByteArray();
            const qint64 length = std::min<qint64>(BigEndian32(data + at + 4), size - at - 8);
            return m_bytes.mid(at + 8, length);
        }
        // dBASE IV marks its blocks and gives their length with the mark.
        if (at + 8 <= size && static_cast<unsigned char>(data[at]) == 0xFF &&
            static_cast<unsigned char>(data[at + 1]) == 0xFF && data[at + 2] == 0x08 &&
            data[at + 3] == 0x00) {
            // The stored length includes the 8-byte block header, hence the subtraction; a stored
            // length of 8 or less yields an empty value.
            const qint64 length =
                std::min<qint64>(qint64(LittleEndian32(data + at + 4)) - 8, size - at - 8);
            return length > 0 ? m_bytes.mid(at + 8, length) : QByteArray();
        }
        // Unmarked blocks run to the next end-of-data byte, or to the end of the file when there
        // is none.
        qint64 end = m_bytes.indexOf(EndOfData, at);
        if (end < 0)
            end = size;
        return m_bytes.mid(at, end - at);
    }

    const QByteArray &m_bytes;
    bool m_foxPro;
    int m_blockSize = 512;
    qint64 m_budget = 0;
    std::map<quint32, QByteArray> m_blocks;
};

// Maps a column's type letter to the field type reported for it. 'N' columns without decimals are
// typed by width: up to 9 digits give ftInteger, up to 18 give ftLargeint, and wider ones give
// ftFloat, so N(12,0) gives ftLargeint. Unknown letters read as strings.
TFieldType FieldTypeOf(const Column &c, unsigned char version)
{
    switch (c.Type) {
    case 'C':
    case 'V':
        return ftString;
    case 'N':
        if (c.Decimals > 0)
            return ftFloat;
        return c.Length <= 9 ? ftInteger : c.Length <= 18 ? ftLargeint : ftFloat;
    case 'F':
        return ftFloat;
    case 'D':
        return ftDate;
    case 'L':
        return ftBoolean;
    case 'M':
        return ftMemo;
    case 'I':
        return ftInteger;
    case 'B':
        // 'B' is a double in Visual FoxPro tables and a memo block reference in all others.
        return IsVisualFoxPro(version) ? ftFloat : ftBlob;
    case 'Y':
        return ftCurrency;
    case 'T':
        return ftDateTime;
    case 'G':
    case 'P':
    case 'Q':
        return ftBlob;
    default:
        return ftString;
    }
}

// The values ReadHeader takes from the first 32 bytes: the version byte, the record count, the
// combined length of header and descriptors, the fixed record length and the language driver byte.
struct Header
{
    unsigned char Version = 0;
    quint32 Records = 0;
    int HeaderLength = 0;
    int RecordLength = 0;
    unsigned char LanguageDriver = 0;
};

// Requires at least one byte past the 32-byte header. HeaderLength must lie within the file, and
// RecordLength must be at least 1 because Read divides by it and steps through the records with
// it.
Header ReadHeader(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize + 1)
        Invalid(QStringLiteral("the file is too short"));
    const char *data = bytes.constData();
    Header h;
    h.Version = static_cast<unsigned char>(data[0]);
    // Tables whose version byte has low three bits equal to 4 are dBASE 7, which this reader
    // rejects.
    if ((h.Version & 0x07) == 4)
        Invalid(QStringLiteral("dBASE 7 tables are not supported"));
    h.Records = LittleEndian32(data + 4);
    h.HeaderLength = LittleEndian16(data + 8);
    h.RecordLength = LittleEndian16(data + 10);
    h.LanguageDriver = static_cast<unsigned char>(data[29]);
    if (h.HeaderLength < HeaderSize + 1 || h.HeaderLength > bytes.size())
        Invalid(QStringLiteral("the header length is out of range"));
    if (h.RecordLength < 1)
        Invalid(QStringLiteral("the record length is zero"));
    return h;
}

// NullFlags is the hidden '0'-type column whose bits flag null values and shortened
// variable-length fields. It is kept out of Columns, so it never appears as a field.
struct Layout
{
    std::vector<Column> Columns;
    std::optional<Column> NullFlags;
};

// Walks the descriptors until the terminator byte or the declared header length, whichever comes
// first. Offsets are summed from the field lengths, starting at 1, rather than read from the
// descriptor, and every field must end within RecordLength.
Layout ReadColumns(const QByteArray &bytes, const Header &h, QStringDecoder &decoder)
{
    Layout layout;
    const char *data = bytes.constData();
    int offset = 1; // after the deletion mark
    int bit = 0;
    for (int at = HeaderSize; at + DescriptorSize <= h.HeaderLength && data[at] != DescriptorEnd;
         at += DescriptorSize) {
        Column c;
        const char *d = data + at;
        // A name takes at most 11 bytes and is NUL-padded; strnlen stops at the first NUL.
        c.Name = QString(decoder.decode(QByteArray(d, static_cast<qsizetype>(strnlen(d, 11)))))
                     .trimmed();
        c.Type = static_cast<char>(QChar::toUpper(static_cast<unsigned char>(d[11])));
        c.Length = static_cast<unsigned char>(d[16]);
        c.Decimals = static_cast<unsigned char>(d[17]);
        const int flags = static_cast<unsigned char>(d[18]);
        // Long character fields keep the high byte of the length in the
        // decimal count.
        if (c.Type == 'C') {
            // For example, a length byte of 44 with a decimal byte of 1 gives a field of 300
            // bytes.
            c.Length += c.Decimals * 256;
            c.Decimals = 0;
        }
        c.Offset = offset;
        offset += c.Length;
        if (offset > h.RecordLength)
            Invalid(QStringLiteral("field %1 lies beyond the record").arg(c.Name));
        if (c.Type == '0') {
            layout.NullFlags = c;
            continue;
        }
        // Null and length bits are numbered in descriptor order across all columns. A 'V' or 'Q'
        // column takes its length bit first, then its null bit when descriptor flag 0x02 is set.
        if (IsVisualFoxPro(h.Version)) {
            if (c.Type == 'V' || c.Type == 'Q')
                c.LengthBit = bit++;
            if (flags & 0x02)
                c.NullBit = bit++;
        }
        c.FieldType = FieldTypeOf(c, h.Version);
        layout.Columns.push_back(c);
    }
    // Fails even when a null-flags column was present, because that column alone makes no table.
    if (layout.Columns.empty())
        Invalid(QStringLiteral("it has no fields"));
    return layout;
}

// Bits count from the least significant bit of each byte, so bit 9 is bit 1 of byte 1. A negative
// bit, or one past the flags, reads as clear; this also covers tables without a null-flags column.
bool BitSet(const QByteArray &flags, int bit)
{
    if (bit < 0 || bit / 8 >= flags.size())
        return false;
    return (static_cast<unsigned char>(flags[bit / 8]) >> (bit % 8)) & 1;
}

// Blank text, and text starting with the '*' overflow fill, give null. Integer types try
// whole-number parsing first and then fall back to double, so "12.0" in an integer column reads as
// the double 12.0.
QVariant NumberValue(const QByteArray &raw, TFieldType type)
{
    const QByteArray text = raw.trimmed();
    if (text.isEmpty() || text.startsWith('*'))
        return QVariant();
    bool ok = false;
    if (type == ftInteger || type == ftLargeint) {
        const qlonglong whole = text.toLongLong(&ok);
        // Narrowing to int follows the width rule of FieldTypeOf, since any number of at most 9
        // digits fits.
        if (ok)
            return type == ftInteger ? QVariant(static_cast<int>(whole)) : QVariant(whole);
    }
    const double number = text.toDouble(&ok);
    return ok ? QVariant(number) : QVariant();
}

// Any other byte, such as '?' or a space, gives null.
QVariant BooleanValue(char c)
{
    switch (c) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return QVariant(true);
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return QVariant(false);
    default:
        return QVariant();
    }
}

// Eight bytes: a little-endian Julian day number, then milliseconds since midnight. Day 0 means an
// empty value. Milliseconds wrap modulo one day, so 86400500 reads as 500.
QVariant DateTimeValue(const char *p)
{
    const quint32 day = LittleEndian32(p);
    if (day == 0)
        return QVariant();
    const QDate date = QDate::fromJulianDay(day);
    if (!date.isValid())
        return QVariant();
    const quint32 ms = LittleEndian32(p + 4);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % 86400000u)));
}

// A four-byte field holds the block number in binary; wider fields hold it as decimal text. Text
// that fails to parse, or that exceeds 32 bits, gives 0, which means no memo.
quint32 MemoBlockNumber(const QByteArray &raw)
{
    if (raw.size() == 4)
        return LittleEndian32(raw.constData());
    bool ok = false;
    const qulonglong number = raw.trimmed().toULongLong(&ok);
    return ok && number <= 0xFFFFFFFFull ? static_cast<quint32>(number) : 0;
}

// Turns one record's bytes into a row, in Columns order. It keeps references to the layout, the
// decoder and the memo file. It caches decoded memo text by block number, so records sharing a
// block share one value.
class RecordDecoder
{
public:
    RecordDecoder(const Layout &layout, QStringDecoder &decoder, MemoFile &memo)
        : m_layout(layout), m_decoder(decoder), m_memo(memo)
    {
    }

    // The record pointer must cover RecordLength bytes. fromRawData views those bytes without
    // copying, so the views are valid only during this call.
    std::vector<QVariant> Decode(const char *record)
    {
        QByteArray nullFlags;
        if (m_layout.NullFlags)
            nullFlags = QByteArray::fromRawData(record + m_layout.NullFlags->Offset,
                                                m_layout.NullFlags->Length);
        std::vector<QVariant> row;
        row.reserve(m_layout.Columns.size());
        for (const Column &c : m_layout.Columns) {
            if (BitSet(nullFlags, c.NullBit)) {
                row.emplace_back();
                continue;
            }
            int length = c.Length;
            // When the length bit is set, the field's last byte gives the used length, capped at
            // one less than the field width. A 10-byte field ending in byte value 4 yields its
            // first 4 bytes.
            if (BitSet(nullFlags, c.LengthBit) && length > 0)
                length = std::min(length - 1,
                                  int(static_cast<unsigned char>(record[c.Offset + length - 1])));
            row.push_back(Value(c, QByteArray::fromRawData(record + c.Offset, length)));
        }
        return row;
    }

private:
    // Strips trailing spaces and NUL padding before decoding; leading spaces stay.
    QString Text(const QByteArray &raw) const
    {
        qsizetype end = raw.size();
        while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
            --end;
        return m_decoder.decode(QByteArrayView(raw.constData(), end));
    }

    QVariant Value(const Column &c, const QByteArray &raw)
    {
        switch (c.Type) {
        case 'N':
        case 'F':
            return NumberValue(raw, c.FieldType);
        case 'D': {
            const QDate date =
                QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
            return date.isValid() ? QVariant(date) : QVariant();
        }
        case 'L':
            return raw.isEmpty() ? QVariant() : BooleanValue(raw[0]);
        case 'I':
            return raw.size() == 4 ? QVariant(static_cast<qint32>(LittleEndian32(raw.constData())))
                                   : QVariant();
        case 'Y':
            if (raw.size() == 8) {
                qint64 units;
                std::memcpy(&units, raw.constData(), 8);
                // Currency is a little-endian 64-bit count of ten-thousandths, so 125000 reads as
                // 12.5.
                return QVariant(static_cast<double>(qFromLittleEndian(units)) / 10000.0);
            }
            return QVariant();
        case 'T':
            return raw.size() == 8 ? DateTimeValue(raw.constData()) : QVariant();
        case 'B':
            if (c.FieldType == ftFloat) {
                if (raw.size() != 8)
                    return QVariant();
                // The eight bytes are reinterpreted as a double through memcpy.
                quint64 bits = qFromLittleEndian<quint64>(raw.constData());
                double number;
                std::memcpy(&number, &bits, 8);
                return QVariant(number);
            }
            return MemoValue(c, raw);
        case 'M':
        case 'G':
        case 'P':
            return MemoValue(c, raw);
        case 'Q':
            // The raw view points into the table bytes; constructing a QByteArray from pointer and
            // size copies them, so the value owns its bytes.
            return QVariant(QByteArray(raw.constData(), raw.size()));
        default:
            return QVariant(Text(raw));
        }
    }

    // Memo text is decoded once per block and cached. Binary-like types return the block's raw
    // bytes.
    QVariant MemoValue(const Column &c, const QByteArray &raw)
    {
        const quint32 block = MemoBlockNumber(raw);
        if (block == 0)
            return QVariant();
        const QByteArray bytes = m_memo.Block(block);
        // A block outside the memo file (or no memo file) holds nothing.
        if (bytes.isNull())
            return QVariant();
        if (c.FieldType == ftMemo) {
            const auto cached = m_texts.find(block);
            if (cached != m_texts.end())
                return cached->second;
            const QVariant text(QString(m_decoder.decode(bytes)));
            m_texts.emplace(block, text);
            return text;
        }
        return QVariant(bytes);
    }

    const Layout &m_layout;
    QStringDecoder &m_decoder;
    MemoFile &m_memo;
    std::map<quint32, QVariant> m_texts;
};

// Tries the code page of the driver byte first, then the fallback name, then the legacy code page,
// keeping the first one that NormalizeCodePageName turns into a non-empty name.
QString CodePageName(unsigned char languageDriver, const QString &fallback)
{
    const int number = DbaseReader::CodePageOfLanguageDriver(languageDriver);
    QString name = number > 0 ? NormalizeCodePageName(QString::number(number)) : QString();
    if (name.isEmpty())
        name = NormalizeCodePageName(fallback);
    return name.isEmpty() ? LegacyCodePage() : name;
}

// The file beside a table with the same base name and another extension,
// found without case.
QString SiblingFile(const QString &path, const QString &extension)
{
    // Compares names without case, so TABLE.DBF finds table.fpt or TABLE.DBT. Returns an empty
    // string when no such file exists.
    const QFileInfo info(path);
    const QString wanted = info.completeBaseName() + extension;
    const QStringList entries = QDir(info.absolutePath()).entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.absoluteDir().filePath(entry);
    return QString();
}

// Reads the whole file into memory and throws RecordSetError when the file cannot be opened.
QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RecordSetError(QStringLiteral("Cannot open the table file: ") + path);
    return file.readAll();
}

} // namespace

// A linear search of the language driver table. Bytes that are not in the table give 0, which
// CodePageName treats as no code page.
int DbaseReader::CodePageOfLanguageDriver(unsigned char id)
{
    struct Entry
    {
        unsigned char id;
        int codePage;
    };
    static const Entry table[] = {
        {0x01, 437},  {0x02, 850},  {0x03, 1252},  {0x04, 10000}, {0x08, 865},   {0x09, 437},
        {0x0A, 850},  {0x0B, 437},  {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},
        {0x11, 437},  {0x12, 850},  {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},
        {0x17, 865},  {0x18, 437},  {0x19, 437},   {0x1A, 850},   {0x1B, 437},   {0x1C, 863},
        {0x1D, 850},  {0x1F, 852},  {0x22, 852},   {0x23, 852},   {0x24, 860},   {0x25, 850},
        {0x26, 866},  {0x37, 850},  {0x40, 852},   {0x4D, 936},   {0x4E, 949},   {0x4F, 950},
        {0x50, 874},  {0x58, 1252}, {0x59, 1252},  {0x64, 852},   {0x65, 866},   {0x66, 865},
        {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x6C, 863},   {0x78, 950},   {0x79, 949},
        {0x7A, 936},  {0x7B, 932},  {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},  {0x86, 737},
        {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250},
        {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253},  {0xCC, 1257},
    };
    for (const Entry &e : table)
        if (e.id == id)
            return e.codePage;
    return 0;
}

DesktopTable DbaseReader::Read(const QByteArray &table, const QByteArray &memo,
                               const QString &fallbackCodePage)
{
    const Header header = ReadHeader(table);
    const QString codePage = CodePageName(header.LanguageDriver, fallbackCodePage);
    // The stateless flag lets one decoder serve every field and record without carrying state
    // between them.
    QStringDecoder decoder(codePage.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    // An unknown code page name leaves the decoder invalid, so decoding falls back to the legacy
    // code page.
    if (!decoder.isValid())
        decoder = QStringDecoder(LegacyCodePage().toLatin1().constData(),
                                 QStringDecoder::Flag::Stateless);
    const Layout layout = ReadColumns(table, header, decoder);

    DesktopTable result;
    for (const Column &c : layout.Columns)
        result.Fields.push_back({c.Name, c.FieldType, c.FieldType == ftString ? c.Length : 0});

    MemoFile memoFile(memo, UsesFoxProMemo(header.Version));
    RecordDecoder records(layout, decoder, memoFile);
    // The record count is capped by the records the file actually holds. A header claiming 1000
    // records of 50 bytes, with 2000 bytes after the header, reads 40 records.
    const qint64 available = (table.size() - header.HeaderLength) / header.RecordLength;
    const qint64 count = std::min<qint64>(header.Records, available);
    const char *data = table.constData() + header.HeaderLength;
    for (qint64 i = 0; i < count; ++i) {
        const char *record = data + i * header.RecordLength;
        // An end-of-data byte in place of the deletion flag ends the table early, and deleted
        // records are skipped.
        if (record[0] == EndOfData)
            break;
        if (record[0] == DeletedMark)
            continue;
        result.Rows.push_back(records.Decode(record));
    }
    return result;
}

DesktopTable DbaseReader::ReadFile(const QString &path, const QString &fallbackCodePage)
{
    const QByteArray table = ReadWholeFile(path);
    QString memoPath;
    // FoxPro-style tables look for a .fpt file first, and every table then falls back to .dbt. A
    // table with neither file reads with an empty memo, so its memo fields come back null.
    if (table.size() > 0 && UsesFoxProMemo(static_cast<unsigned char>(table[0])))
        memoPath = SiblingFile(path, QStringLiteral(".fpt"));
    if (memoPath.isEmpty())
        memoPath = SiblingFile(path, QStringLiteral(".dbt"));
    const QByteArray memo = memoPath.isEmpty() ? QByteArray() : ReadWholeFile(memoPath);
    return Read(table, memo, fallbackCodePage);
}
