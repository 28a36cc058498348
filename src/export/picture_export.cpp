/*
 * ExportPictures stacks a range of report pages into one tall picture, optionally with a black
 * one-pixel row between pages. It resolves the range, builds a PictureLayout, and CheckSize
 * refuses an oversize picture before the file is opened. PNG and BMP go to a band writer page by
 * page, followed by a separator row where the layout has one; JPEG, GIF and EMF are painted into
 * one RGB888 image and encoded at once. Every rendered page is converted to RGB888, which the row
 * copies and the band writers rely on.
 */
#include "export/picture_export.h"

#include "export/export_file.h"
#include "export/streamed_pictures.h"
#include "layout/pagedraw.h"
#include "layout/pagestore.h"
#include "layout/reportstore.h"
#include "model/trozedazi.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int JpegMaxSide = 65500;
constexpr int GifMaxSide = 65535;
constexpr int64_t BmpMaxFileSize = std::numeric_limits<quint32>::max();

struct FormatLimits
{
    const char *Name;
    bool Streamed;     // written band by band
    int64_t MaxPixels; // of the whole picture
    int64_t MaxSide;
};

// Any type not matched here, including unknown numbers, is treated as BMP.
FormatLimits LimitsOf(int pictureType)
{
    constexpr int64_t intMax = std::numeric_limits<int32_t>::max();
    switch (pictureType) {
    case PictureType::Jpeg:
        return {"JPEG", false, MaxInMemoryPixels, JpegMaxSide};
    case PictureType::Gif:
        return {"GIF", false, MaxInMemoryPixels, GifMaxSide};
    case PictureType::Emf:
        return {"EMF", false, MaxInMemoryPixels, intMax};
    case PictureType::Png:
        return {"PNG", true, std::numeric_limits<int64_t>::max(), intMax};
    default:
        return {"BMP", true, std::numeric_limits<int64_t>::max(), intMax};
    }
}

// Rows are three bytes per pixel padded to a multiple of four, after 54 header bytes. Width 10
// gives 30 bytes padded to 32; at height 100 that is 54 + 3200 = 3254.
int64_t BmpFileSize(const PictureLayout &layout)
{
    return 54 + (static_cast<int64_t>(layout.Width) * 3 + 3) / 4 * 4 * layout.Height();
}

// Refuses, before anything is allocated or written, a range whose picture
// the format cannot hold or that would have to be held whole in memory
// beyond the limit.
void CheckSize(const PictureLayout &layout, const FormatLimits &limits, int first, int last)
{
    // BMP's size fields are 32 bits, hence the file-size test; FormatLimits carries no type, so
    // BMP is recognized by its name.
    const bool tooLarge = layout.Pixels() > limits.MaxPixels || layout.Height() > limits.MaxSide ||
                          layout.Width > limits.MaxSide ||
                          (QLatin1String(limits.Name) == QLatin1String("BMP") &&
                           BmpFileSize(layout) > BmpMaxFileSize);
    if (!tooLarge)
        return;
    throw FscError(QStringLiteral("Pages %1 to %2 make a picture of %3 x %4 pixels, too large "
                                  "for %5 export. Export fewer pages at a time, or export as "
                                  "PNG.")
                       .arg(first)
                       .arg(last)
                       .arg(layout.Width)
                       .arg(layout.Height())
                       .arg(QLatin1String(limits.Name)));
}

void WriteStreamed(TROZedazi &report, ExportFile &file, const PictureLayout &layout,
                   int pictureType, bool grayScale, int first)
{
    const auto writer = pictureType == PictureType::Png
                            ? MakePngBandWriter(file, layout.Width, layout.Height())
                            : MakeBmpBandWriter(file, layout.Width, layout.Height());
    // Only one rendered page is held at a time, however many pages the range has.
    for (int k = 0; k < layout.Pages; ++k) {
        QImage page = RenderPageImage(report, first + k);
        if (grayScale)
            MakeGray(page);
        writer->WriteRows(page);
        // One separator after every page but the last makes the row count equal layout.Height(),
        // which the writer's Finish checks.
        if (layout.SeparatorRow(k) >= 0)
            writer->WriteSolidRow(qRgb(0, 0, 0));
    }
    writer->Finish();
}

QImage PaintWhole(TROZedazi &report, const PictureLayout &layout, bool grayScale, int first)
{
    QImage picture(layout.Width, static_cast<int>(layout.Height()), QImage::Format_RGB888);
    // A failed allocation gives a null image, reported instead of written into.
    if (picture.isNull())
        throw FscError(QStringLiteral("There is not enough memory for a picture of %1 x %2 "
                                      "pixels.")
                           .arg(layout.Width)
                           .arg(layout.Height()));
    picture.fill(Qt::white);
    // The page comes from PageWidthOf like the picture, so each page row fills a picture row
    // exactly.
    const auto rowBytes = static_cast<size_t>(layout.Width) * 3;
    for (int k = 0; k < layout.Pages; ++k) {
        QImage page = RenderPageImage(report, first + k);
        if (grayScale)
            MakeGray(page);
        // With PageHeight 1000 and separation, page 1 starts at row 1001 and page 0's separator is
        // row 1000.
        const int top = static_cast<int>(layout.PageTop(k));
        for (int r = 0; r < layout.PageHeight; ++r)
            std::memcpy(picture.scanLine(top + r), page.constScanLine(r), rowBytes);
        if (layout.SeparatorRow(k) >= 0)
            std::memset(picture.scanLine(static_cast<int>(layout.SeparatorRow(k))), 0, rowBytes);
    }
    return picture;
}

QByteArray Encode(const QImage &picture, int pictureType)
{
    // Streamed types never reach Encode, so anything past the GIF and EMF tests is JPEG.
    if (pictureType == PictureType::Gif)
        return EncodeGif(picture);
    if (pictureType == PictureType::Emf)
        return EncodeEmf(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(picture))
        throw FscError(
            QStringLiteral("Cannot write the picture as JPEG. %1").arg(writer.errorString()));
    return bytes;
}

} // namespace

int64_t PictureLayout::Height() const
{
    if (Pages <= 0)
        return 0;
    // Three separated pages of 1000 rows give 3000 + 2 = 3002; without separation 3000; no pages
    // give 0.
    return static_cast<int64_t>(Pages) * PageHeight + (Separated ? Pages - 1 : 0);
}

int64_t PictureLayout::PageTop(int k) const
{
    // Each page takes PageHeight rows plus one for its separator, so page k starts k of those
    // steps down.
    return static_cast<int64_t>(k) * (PageHeight + (Separated ? 1 : 0));
}

int64_t PictureLayout::SeparatorRow(int k) const
{
    // The last page (k = Pages - 1) has nothing below it, so it never gets a separator.
    if (!Separated || k >= Pages - 1)
        return -1;
    return PageTop(k) + PageHeight;
}

int GrayOf(int red, int green, int blue)
{
    // The weights add to 256, so white (255, 255, 255) gives 255 * 256 / 256 = 255 and the gray
    // always fits a byte.
    return (77 * red + 151 * green + 28 * blue) / 256;
}

void MakeGray(QImage &image)
{
    // Converted first so the loop can step three bytes per pixel.
    if (image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB888);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const auto gray = static_cast<uchar>(GrayOf(p[0], p[1], p[2]));
            p[0] = p[1] = p[2] = gray;
        }
    }
}

QImage RenderPageImage(TROZedazi &report, int32_t pageNumber)
{
    const int w = PageWidthOf(report);
    const int h = PageHeightOf(report);
    // Painted in a 32-bit format and converted to RGB888 on return.
    QImage page(w, h, QImage::Format_RGB32);
    if (page.isNull())
        throw FscError(QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                           .arg(w)
                           .arg(h));
    page.fill(Qt::white);
    {
        // The canvas ends with its scope, before the conversion below reads the image.
        Canvas canvas(&page);
        report.DrawPageEx(&canvas, nullptr, false, pageNumber, w, h);
    }
    return page.convertToFormat(QImage::Format_RGB888);
}

void ExportPictures(TROZedazi &report, const QString &fileName, int pictureType, bool separatePages,
                    bool grayScale, int firstPage, int lastPage)
{
    const auto [first, last] = PagesToExport(report, firstPage, lastPage);
    const PictureLayout layout{PageWidthOf(report), PageHeightOf(report), last - first + 1,
                               separatePages};
    const FormatLimits limits = LimitsOf(pictureType);
    CheckSize(layout, limits, first, last);
    // The file is opened only after CheckSize passed, and Commit is reached only if nothing before
    // it threw.
    ExportFile file(fileName);
    if (limits.Streamed)
        WriteStreamed(report, file, layout, pictureType, grayScale, first);
    else
        file.Write(Encode(PaintWhole(report, layout, grayScale, first), pictureType));
    file.Commit();
}
