/*
 * Encodes a QImage as a GIF or as an enhanced metafile, building each byte by byte into a
 * QByteArray with little-endian helpers. The GIF path first reduces the picture to at most 256
 * indexed colours in Quantise. It then writes the header and a global colour table, and hands the
 * indices to WriteLzw, whose CodeWriter packs the variable-width codes into length-prefixed
 * sub-blocks. The metafile path writes a header record, one StretchDIBits record carrying a 24-bit
 * bottom-up bitmap, and an end record, with every size computed before the first byte. Both throw
 * FscError for pictures they cannot represent.
 */
#include "platform/bitmap.h"
#include "platform/errors.h"

#include <QHash>
#include <QtEndian>
#include <array>
#include <vector>

namespace {
// Little-endian, as both GIF and EMF store their integers: 0x1234 gives the bytes 0x34, 0x12.
void PutU16(QByteArray &out, quint16 v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray &out, quint32 v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

// ---------------------------------------------------------------- GIF

constexpr int GifMaxSide = 0xFFFF;
// The largest code a 12-bit LZW code can carry; reaching it restarts the table.
constexpr int LzwMaxCode = 4095;

// Palette entries are RGB with the alpha byte cleared; pixels holds one palette index per pixel,
// row by row, width times height.
struct IndexedImage
{
    std::vector<QRgb> palette;
    std::vector<quint8> pixels;
};

// Exact palette when the picture has at most 256 colours, else a 6x7x6
// colour cube with nearest levels (report pages rarely have more).
IndexedImage Quantise(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    IndexedImage out;
    out.pixels.resize(static_cast<size_t>(image.width()) * image.height());
    QHash<QRgb, int> exact;
    bool fits = true;
    for (int y = 0; y < image.height() && fits; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked off, so colours that differ only in alpha share one entry.
            const QRgb c = line[x] & 0xFFFFFF;
            auto it = exact.constFind(c);
            if (it == exact.constEnd()) {
                // A 257th distinct colour ends the exact pass. The break leaves only this row and
                // fits stops the outer loop; the cube pass below then rewrites every pixel.
                if (exact.size() == 256) {
                    fits = false;
                    break;
                }
                it = exact.insert(c, static_cast<int>(exact.size()));
                out.palette.push_back(c);
            }
            out.pixels[static_cast<size_t>(y) * image.width() + x] = static_cast<quint8>(*it);
        }
    }
    if (fits)
        return out;
    out.palette.clear();
    // 6*7*6 = 252 entries, green having one level more; the index of a colour is (r*7+g)*6+b.
    constexpr int R = 6, G = 7, B = 6;
    for (int r = 0; r < R; ++r)
        for (int g = 0; g < G; ++g)
            for (int b = 0; b < B; ++b)
                out.palette.push_back(
                    qRgb(r * 255 / (R - 1), g * 255 / (G - 1), b * 255 / (B - 1)));
    // Rounds a 0..255 channel to the nearest of its levels: 128 with 6 levels gives (640+127)/255
    // = 3, and white maps to (5*7+6)*6+5 = 251.
    auto level = [](int v, int levels) { return (v * (levels - 1) + 127) / 255; };
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int index =
                (level(qRed(c), R) * G + level(qGreen(c), G)) * B + level(qBlue(c), B);
            out.pixels[static_cast<size_t>(y) * image.width() + x] = static_cast<quint8>(index);
        }
    }
    return out;
}

// Packs variable-width codes least significant bit first into sub-blocks.
class CodeWriter
{
public:
    // Holds a reference, so out must outlive the writer; Finish must be called to emit the last
    // partial byte, the last sub-block and the terminator.
    explicit CodeWriter(QByteArray &out) : m_out(out) {}
    void Write(int code, int size)
    {
        // Codes are at most 12 bits and fewer than 8 bits are left pending from earlier writes, so
        // at most 19 bits are held and they fit in m_bits.
        m_bits |= static_cast<quint32>(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            PutByte(static_cast<quint8>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void Finish()
    {
        // The last partial byte keeps zero high bits; the empty sub-block appended after the flush
        // ends the data.
        if (m_count > 0)
            PutByte(static_cast<quint8>(m_bits & 0xFF));
        FlushBlock();
        m_out.append('\0');
    }

private:
    void PutByte(quint8 b)
    {
        m_block.append(static_cast<char>(b));
        // A sub-block holds at most 255 bytes because its length prefix is a single byte.
        if (m_block.size() == 255)
            FlushBlock();
    }
    void FlushBlock()
    {
        if (m_block.isEmpty())
            return;
        m_out.append(static_cast<char>(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }

    QByteArray &m_out;
    QByteArray m_block;
    quint32 m_bits = 0;
    int m_count = 0;
};

// Writes the minimum code size byte, then the compressed sub-blocks. With minCodeSize 2, the clear
// code is 4 and the end code 5; codes start 3 bits wide and the first new string gets code 6.
void WriteLzw(QByteArray &out, const std::vector<quint8> &pixels, int minCodeSize)
{
    out.append(static_cast<char>(minCodeSize));
    CodeWriter writer(out);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = minCodeSize + 1;
    int lastCode = endCode;
    QHash<quint32, int> table;
    writer.Write(clearCode, codeSize);
    // current is the code of the longest string matched so far, and a single pixel's code is its
    // own index. With no pixels, only the clear and end codes are written.
    int current = pixels.empty() ? -1 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        // A string is keyed by its prefix code shifted past the next 8-bit pixel; codes stay below
        // 4096, so the key needs at most 20 bits.
        const quint32 key = (static_cast<quint32>(current) << 8) | pixels[i];
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            current = *found;
            continue;
        }
        // The match cannot grow: emit the prefix, give the extended string the next code, and
        // restart from this pixel.
        writer.Write(current, codeSize);
        table.insert(key, ++lastCode);
        // The reader's table is one entry behind, hence the late widening.
        if (lastCode >= (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // At code 4095 the 12-bit table is full. A clear code written at the current width resets
        // the encoder and the reader together.
        if (lastCode == LzwMaxCode) {
            writer.Write(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            lastCode = endCode;
        }
        current = pixels[i];
    }
    if (current >= 0)
        writer.Write(current, codeSize);
    writer.Write(endCode, codeSize);
    writer.Finish();
}

// ---------------------------------------------------------------- EMF

constexpr quint32 EmrHeader = 1;
constexpr quint32 EmrEof = 14;
constexpr quint32 EmrStretchDIBits = 81;
constexpr quint32 EmfSignature = 0x464D4520; // " EMF"
constexpr quint32 SrcCopy = 0x00CC0020;
constexpr int HeaderSize = 108;
constexpr int StretchFixedSize = 80;
constexpr int BitmapInfoSize = 40;
constexpr int EofSize = 20;
constexpr int ReferencePixels = 960;      // a 96 dpi reference device ...
constexpr int ReferenceMillimetres = 254; // ... of 254 mm

void PutRect(QByteArray &out, int l, int t, int r, int b)
{
    PutU32(out, static_cast<quint32>(l));
    PutU32(out, static_cast<quint32>(t));
    PutU32(out, static_cast<quint32>(r));
    PutU32(out, static_cast<quint32>(b));
}
} // namespace

QByteArray EncodeGif(const QImage &image)
{
    // The GIF screen and image descriptors store width and height in 16-bit fields.
    if (image.isNull() || image.width() > GifMaxSide || image.height() > GifMaxSide)
        throw FscError(QStringLiteral("Cannot write the picture as GIF."));
    const IndexedImage indexed = Quantise(image);
    // Smallest power of two that holds the palette, with at least 2 entries: 5 colours give 3 bits
    // (8 entries), and the cube's 252 give 8.
    int tableBits = 1;
    while ((1 << tableBits) < static_cast<int>(indexed.palette.size()))
        ++tableBits;
    QByteArray out("GIF89a");
    PutU16(out, static_cast<quint16>(image.width()));
    PutU16(out, static_cast<quint16>(image.height()));
    // Global colour table present, with colour resolution and table size both set to tableBits -
    // 1.
    out.append(static_cast<char>(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    out.append('\0'); // background colour index
    out.append('\0'); // pixel aspect ratio
    // Entries past the palette are filled with black to complete the 2^tableBits table.
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = i < static_cast<int>(indexed.palette.size()) ? indexed.palette[i] : 0;
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    // Image descriptor: placed at the origin, full size, no local table, not interlaced.
    out.append(',');
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<quint16>(image.width()));
    PutU16(out, static_cast<quint16>(image.height()));
    out.append('\0');
    // GIF needs a minimum code size of at least 2, even for a one- or two-colour table.
    WriteLzw(out, indexed.pixels, std::max(2, tableBits));
    out.append(';');
    return out;
}

// An enhanced metafile of one record that stretches a 24-bit DIB over the
// picture's area, which every metafile reader shows.
QByteArray EncodeEmf(const QImage &source)
{
    if (source.isNull())
        throw FscError(QStringLiteral("Cannot write the picture as a metafile."));
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // DIB rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes and a stride of 16.
    const qint64 stride = (static_cast<qint64>(w) * 3 + 3) / 4 * 4;
    const qint64 bitsSize = stride * h;
    const qint64 recordSize = StretchFixedSize + BitmapInfoSize + bitsSize;
    const qint64 total = HeaderSize + recordSize + EofSize;
    // The sizes go into 32-bit fields, so a larger picture is refused before anything is written.
    if (total > 0x7FFFFFFF)
        throw FscError(QStringLiteral("Cannot write the picture as a metafile."));

    QByteArray out;
    out.reserve(static_cast<qsizetype>(total));
    // The frame is in hundredths of a millimetre at 96 pixels per inch: 96 pixels give 2540.
    const int frameW = w * 2540 / 96;
    const int frameH = h * 2540 / 96;
    PutU32(out, EmrHeader);
    PutU32(out, HeaderSize);
    // Inclusive bounds in device pixels, then the frame in hundredths of a millimetre.
    PutRect(out, 0, 0, w - 1, h - 1);
    PutRect(out, 0, 0, frameW - 1, frameH - 1);
    PutU32(out, EmfSignature);
    PutU32(out, 0x10000);
    PutU32(out, static_cast<quint32>(total));
    PutU32(out, 3); // records
    PutU16(out, 1); // handles: only the reserved one
    PutU16(out, 0);
    PutU32(out, 0); // description length
    PutU32(out, 0); // description offset
    PutU32(out, 0); // palette entries
    PutU32(out, ReferencePixels);
    PutU32(out, ReferencePixels);
    PutU32(out, ReferenceMillimetres);
    PutU32(out, ReferenceMillimetres);
    PutU32(out, 0); // pixel format size
    PutU32(out, 0); // pixel format offset
    PutU32(out, 0); // no OpenGL
    PutU32(out, ReferenceMillimetres * 1000);
    PutU32(out, ReferenceMillimetres * 1000);

    PutU32(out, EmrStretchDIBits);
    PutU32(out, static_cast<quint32>(recordSize));
    PutRect(out, 0, 0, w - 1, h - 1);
    PutU32(out, 0); // destination x, y
    PutU32(out, 0);
    PutU32(out, 0); // source x, y, width, height
    PutU32(out, 0);
    PutU32(out, static_cast<quint32>(w));
    PutU32(out, static_cast<quint32>(h));
    // Offsets from the record start: the bitmap header follows the 80 fixed bytes, and the bits
    // start at 120.
    PutU32(out, StretchFixedSize);
    PutU32(out, BitmapInfoSize);
    PutU32(out, StretchFixedSize + BitmapInfoSize);
    PutU32(out, static_cast<quint32>(bitsSize));
    PutU32(out, 0); // RGB colours
    PutU32(out, SrcCopy);
    PutU32(out, static_cast<quint32>(w));
    PutU32(out, static_cast<quint32>(h));

    PutU32(out, BitmapInfoSize);
    PutU32(out, static_cast<quint32>(w));
    PutU32(out, static_cast<quint32>(h)); // bottom-up rows
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0); // no compression
    PutU32(out, static_cast<quint32>(bitsSize));
    PutU32(out, 3780); // 96 dpi
    PutU32(out, 3780);
    PutU32(out, 0);
    PutU32(out, 0);
    // A positive height means bottom-up rows, so the last scan line goes first. Each pixel is
    // written as blue, green, red, followed by the row padding.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
        }
        out.append(QByteArray(static_cast<qsizetype>(stride - 3 * w), '\0'));
    }

    // End-of-file record with no palette entries; its last field repeats the record's size.
    PutU32(out, EmrEof);
    PutU32(out, EofSize);
    PutU32(out, 0);  // palette entries
    PutU32(out, 16); // palette offset
    PutU32(out, EofSize);
    return out;
}
