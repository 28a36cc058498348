/*
 * Two band writers put a tall picture on file a band at a time. The BMP writer writes the full
 * header from the announced size at once and then seeks to where each band falls in bottom-up row
 * order. The PNG writer writes signature and IHDR, then passes every row, led by a filter byte,
 * through one zlib stream whose output buffer becomes an IDAT chunk each time it fills. Callers
 * must send rows top to bottom and exactly height of them before Finish, which refuses any other
 * count.
 */
#include "export/streamed_pictures.h"

#include "export/export_file.h"
#include "platform/errors.h"

#include <QtEndian>
#include <vector>
#include <zlib.h>

namespace {

void PutU16(QByteArray &out, quint16 v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    out.append(bytes, 2);
}

void PutU32(QByteArray &out, quint32 v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

void PutU32BigEndian(QByteArray &out, quint32 v)
{
    char bytes[4];
    qToBigEndian(v, bytes);
    out.append(bytes, 4);
}

// ---------------------------------------------------------------- BMP

constexpr int BmpHeaderSize = 14 + 40;
constexpr quint32 BmpPixelsPerMetre = 3780; // 96 dots per inch

class BmpBandWriter : public BandPictureWriter
{
public:
    BmpBandWriter(ExportFile &file, int width, int64_t height)
        : m_file(file), m_width(width), m_height(height), m_stride((int64_t(width) * 3 + 3) / 4 * 4)
    {
        const int64_t imageSize = m_stride * m_height;
        QByteArray header;
        header.append("BM");
        // The 32-bit casts rely on the size having been limited before the writer was made.
        PutU32(header, static_cast<quint32>(BmpHeaderSize + imageSize));
        PutU32(header, 0);
        PutU32(header, BmpHeaderSize);
        PutU32(header, 40);
        PutU32(header, static_cast<quint32>(width));
        PutU32(header, static_cast<quint32>(height)); // positive: rows bottom-up
        PutU16(header, 1);
        PutU16(header, 24);
        PutU32(header, 0); // no compression
        PutU32(header, static_cast<quint32>(imageSize));
        PutU32(header, BmpPixelsPerMetre);
        PutU32(header, BmpPixelsPerMetre);
        PutU32(header, 0);
        PutU32(header, 0);
        m_file.Write(header);
    }

    void WriteRows(const QImage &band) override
    {
        const int rows = band.height();
        // Zero-filled, so each row's padding bytes are zero.
        QByteArray block(static_cast<qsizetype>(m_stride * rows), '\0');
        for (int r = 0; r < rows; ++r) {
            const uchar *src = band.constScanLine(r);
            // Band row r lands at position rows - 1 - r, so the block holds the band upside down,
            // as the file stores rows.
            char *dst = block.data() + m_stride * (rows - 1 - r);
            for (int x = 0; x < m_width; ++x) {
                // BMP stores each pixel as blue, green, red; RGB888 source rows are red, green,
                // blue.
                dst[3 * x] = static_cast<char>(src[3 * x + 2]);
                dst[3 * x + 1] = static_cast<char>(src[3 * x + 1]);
                dst[3 * x + 2] = static_cast<char>(src[3 * x]);
            }
        }
        Place(block, rows);
    }

    void WriteSolidRow(QRgb color) override
    {
        QByteArray row(static_cast<qsizetype>(m_stride), '\0');
        for (int x = 0; x < m_width; ++x) {
            row[3 * x] = static_cast<char>(qBlue(color));
            row[3 * x + 1] = static_cast<char>(qGreen(color));
            row[3 * x + 2] = static_cast<char>(qRed(color));
        }
        Place(row, 1);
    }

    void Finish() override
    {
        if (m_nextRow != m_height)
            throw FscError(QStringLiteral("The picture was not complete."));
    }

private:
    // Rows top..top+n-1 of the picture lie bottom-up in the file, so the
    // band (already reversed) is one block ending where row top lies.
    void Place(const QByteArray &block, int rows)
    {
        // With height 2001, a first band of 1000 rows starts at file row 2001 - 0 - 1000 = 1001;
        // the separator after it goes to 2001 - 1000 - 1 = 1000.
        const int64_t firstFileRow = m_height - m_nextRow - rows;
        m_file.Seek(BmpHeaderSize + firstFileRow * m_stride);
        m_file.Write(block);
        m_nextRow += rows;
    }

    ExportFile &m_file;
    int m_width;
    int64_t m_height;
    int64_t m_stride;
    int64_t m_nextRow = 0;
};

// ---------------------------------------------------------------- PNG

constexpr int IdatChunkSize = 1 << 16;
constexpr uchar FilterNone = 0;

class PngBandWriter : public BandPictureWriter
{
public:
    PngBandWriter(ExportFile &file, int width, int64_t height)
        : m_file(file), m_width(width), m_height(height), m_out(IdatChunkSize)
    {
        // Nothing is written until zlib is ready, so a failure here leaves only an empty file.
        if (deflateInit(&m_zip, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw FscError(QStringLiteral("Cannot write the picture as PNG."));
        m_file.Write(QByteArray("\x89PNG\r\n\x1a\n", 8));
        QByteArray ihdr;
        PutU32BigEndian(ihdr, static_cast<quint32>(width));
        PutU32BigEndian(ihdr, static_cast<quint32>(height));
        ihdr.append(char(8)); // bits per channel
        ihdr.append(char(2)); // RGB
        ihdr.append(char(0)); // deflate
        ihdr.append(char(0)); // adaptive filtering
        ihdr.append(char(0)); // not interlaced
        Chunk("IHDR", ihdr);
        // The output buffer is armed once here; FlushIdat re-arms it after each chunk.
        m_zip.next_out = m_out.data();
        m_zip.avail_out = static_cast<uInt>(m_out.size());
    }
    // Releases zlib's state whether or not Finish ran.
    ~PngBandWriter() override { deflateEnd(&m_zip); }

    void WriteRows(const QImage &band) override
    {
        for (int r = 0; r < band.height(); ++r)
            Row(band.constScanLine(r));
    }

    void WriteSolidRow(QRgb color) override
    {
        std::vector<uchar> row(static_cast<size_t>(m_width) * 3);
        for (int x = 0; x < m_width; ++x) {
            row[3 * x] = static_cast<uchar>(qRed(color));
            row[3 * x + 1] = static_cast<uchar>(qGreen(color));
            row[3 * x + 2] = static_cast<uchar>(qBlue(color));
        }
        Row(row.data());
    }

    void Finish() override
    {
        if (m_rows != m_height)
            throw FscError(QStringLiteral("The picture was not complete."));
        // Z_FINISH drains what zlib still holds, FlushIdat writes the last partial buffer, and
        // IEND closes the picture.
        Deflate(nullptr, 0, Z_FINISH);
        FlushIdat();
        Chunk("IEND", {});
    }

private:
    void Row(const uchar *pixels)
    {
        const uchar filter = FilterNone;
        // Every PNG row starts with its filter-type byte; with None the pixels follow as they are.
        Deflate(&filter, 1, Z_NO_FLUSH);
        // RGB888 rows are already in PNG's red, green, blue order, three bytes per pixel.
        Deflate(pixels, static_cast<uInt>(m_width) * 3, Z_NO_FLUSH);
        ++m_rows;
    }

    void Deflate(const uchar *data, uInt size, int flush)
    {
        // zlib's input pointer is not const; deflate only reads it, and Finish's null pointer with
        // size 0 gives no input.
        m_zip.next_in = const_cast<Bytef *>(data);
        m_zip.avail_in = size;
        for (;;) {
            const int result = deflate(&m_zip, flush);
            if (result == Z_STREAM_ERROR)
                throw FscError(QStringLiteral("Cannot write the picture as PNG."));
            // A full output buffer is written out as a chunk and deflate called again, since it
            // may have more to give.
            if (m_zip.avail_out == 0) {
                FlushIdat();
                continue;
            }
            // Without flushing, the call is done once all input is taken, even if zlib still holds
            // output; with Z_FINISH only when zlib reports the stream's end.
            if (flush == Z_FINISH ? result == Z_STREAM_END : m_zip.avail_in == 0)
                return;
        }
    }

    void FlushIdat()
    {
        // The bytes deflate filled since the buffer was last armed.
        const auto used = static_cast<qsizetype>(m_out.size() - m_zip.avail_out);
        if (used > 0)
            Chunk("IDAT", QByteArray(reinterpret_cast<const char *>(m_out.data()), used));
        m_zip.next_out = m_out.data();
        m_zip.avail_out = static_cast<uInt>(m_out.size());
    }

    void Chunk(const char *type, const QByteArray &data)
    {
        QByteArray chunk;
        PutU32BigEndian(chunk, static_cast<quint32>(data.size()));
        chunk.append(type, 4);
        chunk.append(data);
        // The length counts only the data, while the CRC covers type and data, so the CRC starts 4
        // bytes in and spans size - 4 bytes.
        const auto *typeAndData = reinterpret_cast<const Bytef *>(chunk.constData() + 4);
        PutU32BigEndian(chunk, static_cast<quint32>(crc32(crc32(0, nullptr, 0), typeAndData,
                                                          static_cast<uInt>(chunk.size() - 4))));
        m_file.Write(chunk);
    }

    ExportFile &m_file;
    int m_width;
    int64_t m_height;
    int64_t m_rows = 0;
    z_stream m_zip{};
    std::vector<Bytef> m_out;
};

} // namespace

std::unique_ptr<BandPictureWriter> MakeBmpBandWriter(ExportFile &file, int width, int64_t height)
{
    return std::make_unique<BmpBandWriter>(file, width, height);
}

std::unique_ptr<BandPictureWriter> MakePngBandWriter(ExportFile &file, int width, int64_t height)
{
    return std::make_unique<PngBandWriter>(file, width, height);
}
