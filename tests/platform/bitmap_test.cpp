/*
 * Tests the picture layer: saving and loading bitmaps in each file format, reading a BMP from a
 * stream, 24-bit scan lines, drawing bitmaps and metafiles onto canvases, and the saved metafile's
 * record layout. Blocks builds a four-colour picture that lossless formats must return exactly.
 * MaxChannelDifference compares two pictures channel by channel, optionally skipping pixels near
 * block edges, and Loaded reads a file back into an image. Failures surface as FscError, and
 * damaged streams carry the invalid-file-structure message.
 */
#include "platform/bitmap.h"
#include "platform/device_metrics.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Four flat blocks: few colours, so lossless formats must give them back.
QImage Blocks(int w = 37, int h = 23)
{
    // The split is at w / 2 and h / 2: red-ish over black on the left, blue-ish over white on the
    // right.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           x < w / 2 ? (y < h / 2 ? qRgb(200, 30, 40) : qRgb(0, 0, 0))
                                     : (y < h / 2 ? qRgb(20, 160, 250) : qRgb(255, 255, 255)));
    return image;
}

// With a margin, pixels that near a block edge are left out (lossy formats
// smear colours across edges).
int MaxChannelDifference(const QImage &a, const QImage &b, int margin = 0)
{
    // Skips pixels within margin of the border or of the split line. For width 37, half is 18, and
    // margin 6 skips x 0 to 5, 31 to 36 and 12 to 23; the two centre tests together cover both
    // sides of the split.
    auto nearEdge = [margin](int v, int size) {
        const int half = size / 2;
        return v < margin || v >= size - margin || std::abs(v - half) < margin ||
               std::abs(v + 1 - half) < margin;
    };
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (margin > 0 && (nearEdge(x, a.width()) || nearEdge(y, a.height())))
                continue;
            // Only red, green and blue are compared; alpha plays no part.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

QImage Loaded(const QString &path)
{
    Bitmap b;
    b.LoadFromFile(path);
    return b.Image();
}
} // namespace

TEST(DeviceMetrics, OffscreenScreenIs96Dpi)
{
    EXPECT_EQ(ScreenPixelsPerInchX(), 96);
    EXPECT_EQ(ScreenPixelsPerInchY(), 96);
    EXPECT_GE(ScreenBitsPerPixel(), 16);
}

TEST(BitmapFiles, EachFormatRoundTrips)
{
    QTemporaryDir dir;
    const Bitmap source(Blocks());
    struct Case
    {
        PictureFormat format;
        const char *name;
        int tolerance;
        // The margin defaults to 0. JPEG is lossy, so its case allows 12 per channel and ignores
        // pixels within 6 of block edges.
        int margin = 0;
    } cases[] = {
        {PictureFormat::Bmp, "a.bmp", 0},      {PictureFormat::Png, "a.png", 0},
        {PictureFormat::Gif, "a.gif", 0},      {PictureFormat::Ico, "a.ico", 0},
        {PictureFormat::Jpeg, "a.jpg", 12, 6},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // Each case saves with an explicit format and reads the file back by its content.
        source.SaveToFile(path, c.format);
        const QImage back = Loaded(path);
        ASSERT_EQ(back.size(), source.Image().size()) << c.name;
        EXPECT_LE(MaxChannelDifference(back, source.Image(), c.margin), c.tolerance) << c.name;
    }
}

TEST(BitmapFiles, FormatComesFromTheExtensionWhenSavingAndFromTheContentWhenLoading)
{
    QTemporaryDir dir;
    const Bitmap source(Blocks());
    // Without a format argument, the upper-case .PNG extension selects PNG, as the PNG signature
    // in the first bytes shows.
    source.SaveToFile(dir.filePath(QStringLiteral("p.PNG")));
    QFile f(dir.filePath(QStringLiteral("p.PNG")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(8).startsWith("\x89PNG"));
    f.close();
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("p.PNG")),
                              dir.filePath(QStringLiteral("p.bmp"))));
    // After renaming to .bmp the file still loads, so loading goes by content, not by extension.
    EXPECT_EQ(Loaded(dir.filePath(QStringLiteral("p.bmp"))), source.Image());
    // Extension lookup ignores case and accepts JPEG; an unknown extension gives nullopt.
    EXPECT_EQ(PictureFormatFromExtension(QStringLiteral("x.JPEG")), PictureFormat::Jpeg);
    EXPECT_EQ(PictureFormatFromExtension(QStringLiteral("x.txt")), std::nullopt);
}

TEST(BitmapFiles, BrokenOrMissingFilesThrow)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A valid PNG signature followed by garbage must still fail to load.
    f.write("\x89PNG\r\n\x1a\n garbage");
    f.close();
    Bitmap b;
    EXPECT_THROW(b.LoadFromFile(broken), FscError);
    EXPECT_THROW(b.LoadFromFile(dir.filePath(QStringLiteral("none.bmp"))), FscError);
    // A default-constructed bitmap has no picture, and saving it throws.
    EXPECT_THROW(Bitmap().SaveToFile(dir.filePath(QStringLiteral("empty.png"))), FscError);
}

// Many colours and a long run of distinct codes: the dictionary fills up and
// restarts, and more than 256 colours go through the palette.
TEST(BitmapFiles, GifEncoderHandlesFullDictionariesAndManyColours)
{
    QImage varied(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < varied.height(); ++y)
        for (int x = 0; x < varied.width(); ++x) {
            // i stays within 0 to 199, so at most 200 colours appear and the GIF must come back
            // exact.
            const int i = (x * 7 + y * 13 + (x * y) % 11) % 200;
            varied.setPixel(x, y, qRgb(i, 255 - i, (i * 3) % 256));
        }
    QImage exact;
    ASSERT_TRUE(exact.loadFromData(EncodeGif(varied), "GIF"));
    EXPECT_EQ(exact.convertToFormat(QImage::Format_RGB32), varied);

    // Every pixel gets its own colour, 4096 in all, which no single GIF palette holds, so this
    // picture is only checked to within 26 per channel.
    QImage gradient(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    QImage approx;
    ASSERT_TRUE(approx.loadFromData(EncodeGif(gradient), "GIF"));
    EXPECT_LE(MaxChannelDifference(approx.convertToFormat(QImage::Format_RGB32), gradient), 26);

    // A single pixel is the smallest picture the encoder must handle.
    QImage single(1, 1, QImage::Format_RGB32);
    single.fill(Qt::red);
    QImage one;
    ASSERT_TRUE(one.loadFromData(EncodeGif(single), "GIF"));
    EXPECT_EQ(one.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(BitmapStream, ReadsExactlyTheDeclaredBytes)
{
    const Bitmap source(Blocks());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    source.SaveToStream(buffer);
    // Bytes after the bitmap must be left unread by LoadFromStream.
    buffer.write("TAIL");
    buffer.seek(0);
    Bitmap back;
    back.LoadFromStream(buffer);
    EXPECT_EQ(back.Image(), source.Image());
    EXPECT_EQ(buffer.read(4), QByteArray("TAIL"));
    // Byte 28 is the bit-count field: the 14-byte file header plus 14 bytes into the info header.
    EXPECT_EQ(bytes.at(28), 24); // 24 bits per pixel in the header
}

TEST(BitmapStream, DamagedStreamsAreInvalidFileStructure)
{
    const QByteArray good = Bitmap(Blocks()).ToBmpBytes();
    QByteArray huge = good;
    // Offset 2 is the BMP file-size field; a size near 4 GiB is far more than the data holds.
    qToLittleEndian<quint32>(0xFFFFFFF0u, huge.data() + 2);
    // Keeps the 54-byte header (a 14-byte file header plus a 40-byte info header) and zeroes every
    // pixel byte.
    QByteArray badPixels = good.left(54) + QByteArray(good.size() - 54, '\0');
    qToLittleEndian<quint32>(0x7FFF0000u, badPixels.data() + 18); // absurd width
    // The cases are: 10 bytes cut off, an oversized declared size, only two bytes, a BM signature
    // with a few header bytes, and an absurd width.
    const QByteArray cases[] = {good.left(good.size() - 10), huge, QByteArray("XX"),
                                QByteArray("BM\x05\0\0\0"), badPixels};
    for (const QByteArray &data : cases) {
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        Bitmap b;
        try {
            b.LoadFromStream(buffer);
            // Any accepted input fails the test, and the message shows its first bytes in hex.
            ADD_FAILURE() << "accepted " << data.left(16).toHex().constData();
        } catch (const FscError &e) {
            EXPECT_EQ(e.message(), KzrText::InvalidFileStructure);
        }
    }
}

TEST(BitmapPixels, RowsAreBlueGreenRedAndResizingKeepsContent)
{
    Bitmap b(Blocks(4, 2));
    // Blocks(4, 2) puts the red-ish block at the top left, so the first pixel's bytes are 40, 30,
    // 200 in blue, green, red order. Four pixels at 3 bytes each make a 12-byte row.
    const QByteArray row = b.ScanLine24(0);
    ASSERT_EQ(row.size(), 12);
    EXPECT_EQ(static_cast<quint8>(row[0]), 40);  // blue
    EXPECT_EQ(static_cast<quint8>(row[1]), 30);  // green
    EXPECT_EQ(static_cast<quint8>(row[2]), 200); // red
    // Row 2 is past the last row of a 2-pixel-high bitmap, so the result is empty.
    EXPECT_TRUE(b.ScanLine24(2).isEmpty());
    EXPECT_THROW(Bitmap(100000, 100000), FscError); // refused, not allocated

    b.Canvas().Brush() = {RGBColor(0, 255, 0), bsSolid};
    b.Canvas().FillRect(TRect(0, 0, 1, 1));
    // Growing to 6 by 3 keeps the old pixels at the top left and fills the new area white.
    b.SetSize(6, 3);
    EXPECT_EQ(b.Image().pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(b.Image().pixel(5, 2), qRgb(255, 255, 255));
    b.Canvas().FillRect(TRect(5, 2, 6, 3)); // the canvas still draws after resizing
    EXPECT_EQ(b.Image().pixel(5, 2), qRgb(0, 255, 0));
}

TEST(BitmapDrawing, TransparentBitmapLeavesItsKeyColourOut)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(0, 255, 0));
    picture.setPixel(1, 1, qRgb(0, 0, 255));
    Bitmap b(picture);
    b.SetTransparent(true);
    EXPECT_EQ(b.TransparentColor(), RGBColor(0, 255, 0)); // bottom-left pixel

    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::red);
    {
        Canvas c(&target);
        // The transparent bitmap is drawn at (2, 2), then an opaque copy is stretched 2x over the
        // whole target, then the transparent bitmap is drawn at the origin. Only non-key pixels of
        // that last draw replace the stretched copy, so (0, 0) stays green from the copy and (1,
        // 1) turns blue.
        c.Draw(2, 2, b);
        c.StretchDraw(TRect(0, 0, 8, 8), Bitmap(picture)); // opaque copy, stretched
        c.Draw(0, 0, b);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 255, 0));
    // The stretched copy doubles the blue source pixel at (1, 1) so it covers 2 to 3 in both
    // directions.
    EXPECT_EQ(target.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 255)); // drawn over the stretched copy
}

TEST(BitmapDrawing, CopyRectAndStretchDIBitsStretch)
{
    Bitmap source(10, 10);
    source.Canvas().Brush() = {Colors::Black, bsSolid};
    source.Canvas().FillRect(TRect(0, 0, 5, 10));
    Bitmap target(20, 20);
    // Doubling 10 pixels to 20 turns black source columns 0 to 4 into 0 to 9, so column 10 is
    // white.
    target.Canvas().CopyRect(TRect(0, 0, 20, 20), source.Canvas(), TRect(0, 0, 10, 10));
    EXPECT_EQ(target.Image().pixel(9, 10), qRgb(0, 0, 0));
    EXPECT_EQ(target.Image().pixel(10, 10), qRgb(255, 255, 255));

    Bitmap printed(20, 20);
    // Source columns 3 to 7 stretch 4x across 20. Target x 7 maps to 3 + 7 / 4 = 4, still black,
    // and x 8 maps to 5, which is white.
    printed.Canvas().StretchDIBits(TRect(0, 0, 20, 20), source.Image(), TRect(3, 0, 8, 5));
    EXPECT_EQ(printed.Image().pixel(7, 0), qRgb(0, 0, 0)); // source x 4
    EXPECT_EQ(printed.Image().pixel(8, 0), qRgb(255, 255, 255));

    Metafile meta(8, 8);
    MetafileCanvas recorder(meta);
    // Copying from a recording metafile canvas is refused with FscError.
    EXPECT_THROW(target.Canvas().CopyRect(TRect(0, 0, 1, 1), recorder, TRect(0, 0, 1, 1)),
                 FscError);
}

TEST(Metafiles, RecordingReplaysAtAnyScale)
{
    Metafile meta(20, 10);
    {
        MetafileCanvas c(meta);
        c.Brush() = {Colors::Black, bsSolid};
        c.FillRect(TRect(0, 0, 10, 10));
    }
    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        Canvas c(&target);
        // Stretching 20 by 10 onto 40 by 20 doubles the black 10-column square, so x 19 is black
        // and x 20 white.
        c.StretchDraw(TRect(0, 0, 40, 20), meta);
    }
    EXPECT_EQ(target.pixel(19, 19), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(20, 0), qRgb(255, 255, 255));
    // ToImage renders the recording at the metafile's own size.
    EXPECT_EQ(meta.ToImage().pixel(9, 9), qRgb(0, 0, 0));
}

// The saved metafile is a header, one stretched 24-bit DIB and the end
// record; readers find " EMF" at byte 40.
TEST(Metafiles, SavedMetafileHoldsTheRenderedPicture)
{
    QTemporaryDir dir;
    Bitmap picture(Blocks(5, 3));
    const QString path = dir.filePath(QStringLiteral("p.emf"));
    picture.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray emf = f.readAll();
    // Reads a little-endian 32-bit value at a byte offset.
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(emf.constData() + at); };
    EXPECT_EQ(emf.mid(40, 4), QByteArray(" EMF"));
    // Byte 48 of the header holds the size of the whole file.
    EXPECT_EQ(u32(48), static_cast<quint32>(emf.size()));
    qsizetype at = 0;
    QList<quint32> types;
    // Walks records by their size fields (type at offset 0, size at offset 4), stopping after 10
    // records so a bad size cannot loop forever.
    while (at + 8 <= emf.size() && types.size() < 10) {
        types.append(u32(at));
        at += u32(at + 4);
    }
    // Types 1, 81 and 14 are the EMF header, stretch-DIB and end-of-file records.
    EXPECT_EQ(types, (QList<quint32>{1, 81, 14}));
    // The record sizes add up exactly to the file length.
    EXPECT_EQ(at, emf.size());
    // The DIB, given a file header, is the picture again.
    const qsizetype record = 108;
    // The stretch-DIB record is taken to start at byte 108, right after the header. Skipping its
    // 80-byte fixed part leaves the bitmap info and the pixels.
    const QByteArray dib = emf.mid(record + 80, u32(record + 4) - 80);
    QByteArray bmp("BM");
    bmp.append(QByteArray(12, '\0'));
    // Builds a BMP file header with the total size at offset 2 and the pixel offset at 54, which
    // is the file header plus a 40-byte info header with no palette.
    qToLittleEndian<quint32>(static_cast<quint32>(14 + dib.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(14 + 40, bmp.data() + 10);
    QImage back;
    ASSERT_TRUE(back.loadFromData(bmp + dib, "BMP"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture.Image());
}
