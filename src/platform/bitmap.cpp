/*
 * Wraps a QImage that is kept as opaque RGB32 and converts it to and from files and streams.
 * Drawing goes through a Canvas made on first use over m_image. Image, copying, SetSize and Assign
 * first call FinishDrawing, so any open painting ends before the pixels are read or replaced.
 * Loading decodes by content and flattens transparency onto white. Saving picks an encoder from
 * the format or the extension, and BMP bytes are written as 24-bit. Metafile keeps a size and a
 * recorded picture, which is drawn onto a white image of that size for saving.
 */
#include "platform/bitmap.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace {
// Every stored image uses this format, so ScanLine24 can read each pixel of a row as a QRgb.
constexpr QImage::Format BitmapFormat = QImage::Format_RGB32;
constexpr int BmpFileHeaderSize = 14;
// The bound counts pixels. SetSize forms width times height as a 64-bit product, so a large size
// cannot overflow int.
constexpr qint64 MaxPixels = qint64(1) << 28;

QImage Opaque(const QImage &image)
{
    // An image already in the stored format is returned as it is.
    if (image.format() == BitmapFormat)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(BitmapFormat);
    // Transparent parts of icons and PNGs come out white, as on a page.
    QImage out(image.size(), BitmapFormat);
    out.fill(Qt::white);
    // Painting the source over white blends each pixel by its alpha, so a half-transparent pixel
    // comes out half white.
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

QString CannotRead(const QString &fileName)
{
    return QStringLiteral("Cannot read the picture \"%1\".").arg(fileName);
}

QString CannotWrite(const QString &fileName)
{
    return QStringLiteral("Cannot write the picture \"%1\".").arg(fileName);
}

void WriteFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    // A short write fails the same way as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw FscError(CannotWrite(fileName));
}
} // namespace

std::optional<PictureFormat> PictureFormatFromExtension(const QString &fileName)
{
    // The suffix is compared without case, so "PIC.JPG" gives Jpeg. Any other suffix, or none,
    // gives nullopt.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"bmp")
        return PictureFormat::Bmp;
    if (ext == u"jpg" || ext == u"jpeg")
        return PictureFormat::Jpeg;
    if (ext == u"gif")
        return PictureFormat::Gif;
    if (ext == u"png")
        return PictureFormat::Png;
    if (ext == u"ico")
        return PictureFormat::Ico;
    if (ext == u"emf")
        return PictureFormat::Emf;
    return std::nullopt;
}

// ---------------------------------------------------------------- bitmap

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height)
{
    SetSize(width, height);
}

Bitmap::Bitmap(const QImage &image)
{
    Assign(image);
}

Bitmap::~Bitmap() = default;

// other.Image() ends other's open drawing before its pixels are taken. The canvas is not carried
// over, so the copy starts without one.
Bitmap::Bitmap(const Bitmap &other)
    : m_image(other.Image()), m_transparent(other.m_transparent),
      m_transparentColor(other.m_transparentColor)
{
}

Bitmap &Bitmap::operator=(const Bitmap &other)
{
    if (this != &other) {
        FinishDrawing();
        m_image = other.Image();
        m_transparent = other.m_transparent;
        m_transparentColor = other.m_transparentColor;
    }
    return *this;
}

void Bitmap::FinishDrawing() const
{
    if (m_canvas)
        m_canvas->EndPaint();
}

void Bitmap::SetSize(int width, int height)
{
    FinishDrawing();
    // Negative sizes count as zero, and a zero side leaves a null image.
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height())
        return;
    if (width == 0 || height == 0) {
        m_image = QImage();
        return;
    }
    // Sizes can come from files; a bound keeps a wrong one from taking all
    // memory (1 GiB of pixels, far beyond any page picture).
    const bool tooLarge = static_cast<qint64>(width) * height > MaxPixels;
    QImage resized = tooLarge ? QImage() : QImage(width, height, BitmapFormat);
    // A null image here means either that the bound was passed or that QImage could not allocate;
    // both are reported as out of memory.
    if (resized.isNull())
        throw FscError(
            QStringLiteral("Out of memory for a %1 x %2 picture.").arg(width).arg(height));
    resized.fill(Qt::white);
    // The old pixels are drawn at the top-left, so growing pads with white on the right and
    // bottom, and shrinking crops.
    if (!m_image.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, m_image);
    }
    m_image = resized;
}

ColorRef Bitmap::TransparentColor() const
{
    // An explicitly set colour wins. Otherwise the bottom-left pixel is used, which is (0, 2) for
    // a 4 x 3 image. An empty bitmap returns the stored value.
    if (m_transparentColor != Colors::None || Empty())
        return m_transparentColor;
    const QImage &image = Image();
    return FromQColor(QColor::fromRgb(image.pixel(0, image.height() - 1)));
}

::Canvas &Bitmap::Canvas()
{
    // The canvas paints into m_image until FinishDrawing ends its painting.
    if (!m_canvas)
        m_canvas = std::make_unique<::Canvas>(&m_image);
    return *m_canvas;
}

const QImage &Bitmap::Image() const
{
    FinishDrawing();
    return m_image;
}

void Bitmap::Assign(const QImage &image)
{
    FinishDrawing();
    m_image = image.isNull() ? QImage() : Opaque(image);
}

QByteArray Bitmap::ScanLine24(int row) const
{
    const QImage &image = Image();
    QByteArray out;
    // A row out of range gives an empty array.
    if (row < 0 || row >= image.height())
        return out;
    // Three bytes per pixel, in blue, green, red order; a width of 5 gives 15 bytes.
    out.resize(static_cast<qsizetype>(image.width()) * 3);
    const QRgb *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(row));
    for (int x = 0; x < image.width(); ++x) {
        out[3 * x] = static_cast<char>(qBlue(pixels[x]));
        out[3 * x + 1] = static_cast<char>(qGreen(pixels[x]));
        out[3 * x + 2] = static_cast<char>(qRed(pixels[x]));
    }
    return out;
}

QImage Bitmap::MaskedImage() const
{
    const QImage &image = Image();
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QColor key = ToQColor(TransparentColor());
    // Alpha is masked off on both sides, so only RGB has to match. A matching pixel becomes 0,
    // which is fully transparent.
    const QRgb keyRgb = key.rgb() & 0xFFFFFF;
    for (int y = 0; y < masked.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == keyRgb)
                line[x] = 0;
        }
    }
    return masked;
}

void Bitmap::LoadFromFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // The format comes from the bytes, so a PNG named .bmp still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw FscError(CannotRead(fileName));
    Assign(image);
}

void Bitmap::SaveToFile(const QString &fileName) const
{
    // An unknown extension saves as BMP.
    SaveToFile(fileName, PictureFormatFromExtension(fileName).value_or(PictureFormat::Bmp));
}

void Bitmap::SaveToFile(const QString &fileName, PictureFormat format) const
{
    const QImage &image = Image();
    if (image.isNull())
        throw FscError(CannotWrite(fileName));
    switch (format) {
    case PictureFormat::Gif:
        WriteFile(fileName, EncodeGif(image));
        return;
    case PictureFormat::Emf:
        WriteFile(fileName, EncodeEmf(image));
        return;
    case PictureFormat::Bmp:
        WriteFile(fileName, ToBmpBytes());
        return;
    default:
        break;
    }
    // Jpeg and Png get their own writers; any other format that gets past the switch is written as
    // ico.
    const char *qtFormat = format == PictureFormat::Jpeg  ? "jpeg"
                           : format == PictureFormat::Png ? "png"
                                                          : "ico";
    QImageWriter writer(fileName, qtFormat);
    if (!writer.write(image))
        throw FscError(CannotWrite(fileName));
}

QByteArray Bitmap::ToBmpBytes() const
{
    const QImage &image = Image();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 24-bit rows, as the page records always held them.
    if (!image.isNull() && !image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        throw FscError(QStringLiteral("Cannot write the picture."));
    return bytes;
}

void Bitmap::SaveToStream(QIODevice &stream) const
{
    const QByteArray bytes = ToBmpBytes();
    if (stream.write(bytes) != bytes.size())
        throw FscError(QStringLiteral("Cannot write the picture."));
}

void Bitmap::LoadFromStream(QIODevice &stream)
{
    // peek reads the 14-byte file header without consuming it, so a rejected header leaves the
    // stream where it was.
    const QByteArray header = stream.peek(BmpFileHeaderSize);
    if (header.size() < BmpFileHeaderSize || !header.startsWith("BM"))
        throw FscError(KzrText::InvalidFileStructure);
    // In a BMP file header, bytes 2 to 5 hold the whole file's size, little-endian.
    const quint32 size = qFromLittleEndian<quint32>(header.constData() + 2);
    // The declared size must be there before anything is allocated for it.
    if (size < BmpFileHeaderSize || size > static_cast<quint64>(stream.bytesAvailable()))
        throw FscError(KzrText::InvalidFileStructure);
    // Exactly the declared size is consumed, so the stream is left at the byte after the bitmap.
    const QByteArray bytes = stream.read(size);
    if (bytes.size() != static_cast<qsizetype>(size))
        throw FscError(KzrText::InvalidFileStructure);
    QImage image;
    if (!image.loadFromData(bytes, "BMP"))
        throw FscError(KzrText::InvalidFileStructure);
    Assign(image);
}

// ---------------------------------------------------------------- metafile

Metafile::Metafile(int width, int height)
{
    SetSize(width, height);
}

void Metafile::SetSize(int width, int height)
{
    // Negative sizes are stored as zero.
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

QImage Metafile::ToImage() const
{
    if (Empty())
        return {};
    // The picture is drawn at the origin over white at the stored size, so anything beyond that
    // size is cut off.
    QImage image(m_width, m_height, BitmapFormat);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPicture(0, 0, m_picture);
    return image;
}

void Metafile::SaveToFile(const QString &fileName) const
{
    if (Empty())
        throw FscError(CannotWrite(fileName));
    WriteFile(fileName, EncodeEmf(ToImage()));
}

MetafileCanvas::MetafileCanvas(Metafile &metafile) : Canvas(&metafile.Picture())
{
}

MetafileCanvas::~MetafileCanvas()
{
    // Ending the paint on destruction finishes the recording into the metafile's picture.
    EndPaint();
}
