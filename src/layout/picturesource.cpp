/*
 * Produces the QImage an image object shows: its embedded bitmap, a blob field of the report's
 * current record, a file, or the icon of a file or folder. LoadPicture picks the source. File and
 * icon paths come from ResolvePicturePath, and field or file bytes go through DecodePicture, which
 * can find the type by signature first. Decoded raster pictures, embedded bitmaps and type icons
 * pass through Opaque; metafile renderings and images read from inside an icon file are returned
 * as they come.
 */
#include "layout/picturesource.h"

#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/metafile_render.h"
#include "platform/recordset.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QtEndian>

namespace {
constexpr int SmallIconSize = 16;
constexpr int LargeIconSize = 32;

// Qt image-reader format names; any other type, metafile and auto-detect included, gives an empty
// name, on which DecodePicture returns a null image.
QByteArray FormatName(TKZImageType type)
{
    switch (type) {
    case itBitmap:
        return "BMP";
    case itIcon:
        return "ICO";
    case itJPEG:
        return "JPEG";
    case itGIF:
        return "GIF";
    case itPNG:
        return "PNG";
    default:
        return {};
    }
}

// Pictures are kept as opaque 24-bit images, transparent parts on white.
QImage Opaque(const QImage &image)
{
    if (image.isNull())
        return {};
    // Drawing the source over a white RGB888 image of the same size blends any alpha onto white
    // and drops the alpha channel.
    QImage out(image.size(), QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

QString TemplateFolder(const TROZedazi &report)
{
    return QFileInfo(report.TemplateFileName).absolutePath();
}

QString NativePath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// Source of file pictures and icons: "=" starts an expression giving the
// path; a path that names nothing is tried in the template's folder.
QString ResolvePicturePath(TKZImage &image, bool folderAllowed)
{
    QString source = image.Source().trimmed();
    TROZedazi *report = image.OwnReport();
    // The text after "=" is evaluated by the owning report; with no report the source becomes
    // empty and nothing loads.
    if (source.startsWith(QLatin1Char('=')))
        source = report ? report->ExpressionValue(0, source.mid(1), &image) : QString();
    source = NativePath(source);
    auto exists = [folderAllowed](const QString &p) {
        const QFileInfo info(p);
        return info.isFile() || (folderAllowed && info.isDir());
    };
    // A path that resolves as given is used unchanged; otherwise it is joined to the template's
    // folder without a second check, so "logo.png" beside the template is still found.
    if (source.isEmpty() || exists(source) || !report)
        return source;
    return QDir(TemplateFolder(*report)).filePath(source);
}

QImage LoadFilePicture(TKZImage &image)
{
    const QString path = ResolvePicturePath(image, false);
    QFile file(path);
    // An empty path, a file that won't open, or one of at most one byte gives a null image.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() <= 1)
        return {};
    return DecodePicture(file.readAll(), image.ImageType());
}

QImage LoadFieldPicture(TKZImage &image)
{
    TROZedazi *report = image.OwnReport();
    if (!report || !report->Dataset)
        return {};
    RecordField *field = report->Dataset->FindField(image.Source());
    if (!field || field->IsNull())
        return {};
    const QByteArray bytes = field->BlobBytes();
    // Graphic fields and bitmap images are tried as BMP first, then by signature, so a blob in
    // another known format still shows.
    if (field->DataType() == ftGraphic || image.ImageType() == itBitmap) {
        const QImage direct = DecodePicture(bytes, itBitmap);
        return direct.isNull() ? DecodePicture(bytes, itAutoDetect) : direct;
    }
    return DecodePicture(bytes, image.ImageType());
}

QImage IconInsideFile(const QString &path, int index)
{
    QImageReader reader(path, "ICO");
    if (!reader.canRead() || !reader.jumpToImage(index))
        return {};
    return reader.read();
}

QImage LoadIconPicture(TKZFileIcon &icon)
{
    const QString path = ResolvePicturePath(icon, true);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    if (icon.IconIndex() >= 0) {
        const QImage inside = IconInsideFile(path, icon.IconIndex());
        if (!inside.isNull())
            return inside;
    }
    // A negative index, or one not found in the file, shows the type icon: 16 pixels for an index
    // below -1, 32 otherwise, so -1 gives 32 and -2 gives 16.
    return FileTypeIcon(path, icon.IconIndex() < -1 ? SmallIconSize : LargeIconSize);
}

QImage DrawnIcon(bool folder, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(90, 90, 90));
    const qreal u = size / 16.0;
    if (folder) {
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1 * u, 4 * u, 14 * u - 1, 10 * u - 1));
        p.drawRect(QRectF(1 * u, 2 * u, 6 * u, 2 * u));
    } else {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3 * u, 1 * u, 10 * u - 1, 14 * u - 1));
        for (int line = 0; line < 4; ++line)
            p.drawLine(QPointF(5 * u, (4 + 2.5 * line) * u), QPointF(11 * u, (4 + 2.5 * line) * u));
    }
    return image;
}
} // namespace

std::optional<TKZImageType> DetectPictureType(const QByteArray &b)
{
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData());
    const qsizetype n = b.size();
    if (IsEnhancedMetafile(b) || IsWindowsMetafile(b))
        return itMetafile;
    if (n >= 3 && b.left(3).compare("GIF", Qt::CaseInsensitive) == 0)
        return itGIF;
    if (n >= 8 && b.left(8) == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return itPNG;
    if (n >= 2 && b.left(2) == "BM")
        return itBitmap;
    if (n >= 10 && b.left(10) == QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10))
        return itJPEG;
    // Last fallback: any data of ten bytes or more whose little-endian 16-bit value at offset 2 is
    // 0 or 1 counts as an icon, so it must follow every other signature.
    if (n >= 10 && qFromLittleEndian<uint16_t>(u + 2) < 2)
        return itIcon;
    return std::nullopt;
}

QImage DecodePicture(const QByteArray &bytes, TKZImageType type)
{
    if (type == itAutoDetect) {
        const auto detected = DetectPictureType(bytes);
        if (!detected)
            return {};
        type = *detected;
    }
    if (type == itMetafile)
        return RenderMetafile(bytes);
    const QByteArray format = FormatName(type);
    if (format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return Opaque(reader.read());
}

QImage FileTypeIcon(const QString &path, int size)
{
    const QFileInfo info(path);
    // The content type's own theme icon is tried, then its generic one; when both are null a
    // document or folder is drawn.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (!icon.isNull()) {
        const QImage themed = icon.pixmap(size, size).toImage();
        if (!themed.isNull())
            return Opaque(themed);
    }
    return Opaque(DrawnIcon(info.isDir(), size));
}

QImage LoadPicture(TKZImage &image)
{
    // A fixed source type of 0 or more overrides the object's own. Type 3 needs a TKZFileIcon; any
    // other object, like any unknown type, gives a null image.
    const int source = image.FixedSourceType() >= 0 ? image.FixedSourceType() : image.SourceType();
    switch (source) {
    case 0:
        return Opaque(image.Bitmap());
    case 1:
        return LoadFieldPicture(image);
    case 2:
        return LoadFilePicture(image);
    case 3:
        if (auto *icon = dynamic_cast<TKZFileIcon *>(&image))
            return LoadIconPicture(*icon);
        return {};
    default:
        return {};
    }
}
