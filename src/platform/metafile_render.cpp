// Kept apart from every file that sees the ODBC headers: the metafile
// libraries' C headers define names (BOOL, min, max) that clash with them.
#include "platform/metafile_render.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <memory>

namespace {
constexpr int ReferenceDpi = 96;
constexpr double HundredthsOfMmPerInch = 2540.0;
constexpr int EmfHeaderMinSize = 88;
constexpr int PlaceableKey = static_cast<int>(0x9AC6CDD7u);
// Larger metafile frames are drawn scaled down to this side: a picture in a
// report never needs more, and a forged header must not ask for gigabytes.
constexpr int MaxSide = 8000;

// Fits a size within MaxSide on its longer side, keeping the ratio: 16000 by 4000 scales by 0.5 to
// 8000 by 2000, while 100 by 0.2 keeps scale 1 and has its height raised to 1 pixel. A zero,
// negative or NaN side gives an empty size, which every caller here treats as failure.
QSize Bounded(QSizeF size)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return {};
    const double scale = std::min(1.0, MaxSide / std::max(size.width(), size.height()));
    return QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(size.height() * scale))));
}

QImage RenderSvg(const QByteArray &svg, QSize size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    // An empty size asks for the SVG's own default size, bounded the same way; an SVG without one
    // gives a null image.
    if (size.isEmpty())
        size = Bounded(renderer.defaultSize());
    if (size.isEmpty())
        return {};
    // The opaque format and the white fill leave any area the SVG does not draw white rather than
    // transparent.
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    return image;
}

// The frame of an enhanced metafile's header, in hundredths of a millimetre,
// gives its size in reference pixels.
QSize EmfFrameSize(const QByteArray &bytes)
{
    // Bytes 24 to 39 are read unchecked; RenderMetafile calls this only after IsEnhancedMetafile
    // has required at least 88 bytes.
    const auto *u = reinterpret_cast<const uchar *>(bytes.constData());
    const auto frame = [u](int i) { return qFromLittleEndian<qint32>(u + 24 + 4 * i); };
    // The frame is left, top, right, bottom; a right minus left of 2540 hundredths of a millimetre
    // is one inch, so 2540 * 96 / 2540 gives 96 pixels.
    const double w = (frame(2) - frame(0)) * ReferenceDpi / HundredthsOfMmPerInch;
    const double h = (frame(3) - frame(1)) * ReferenceDpi / HundredthsOfMmPerInch;
    return Bounded(QSizeF(w, h));
}

QImage RenderEmf(const QByteArray &bytes)
{
    const QSize size = EmfFrameSize(bytes);
    // A frame with no area ends the render before the converter runs.
    if (size.isEmpty())
        return {};
    generatorOptions options{};
    char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.svgDelimiter = true;
    options.emfplus = true;
    // The converter is asked for SVG at the bounded frame size, and RenderSvg draws at that same
    // size, so the picture matches the frame.
    options.imgWidth = size.width();
    options.imgHeight = size.height();
    QByteArray input = bytes; // the converter takes a writable buffer
    char *svg = nullptr;
    size_t svgLength = 0;
    const int ok =
        emf2svg(input.data(), static_cast<size_t>(input.size()), &svg, &svgLength, &options);
    // Owns the converter's buffer, so it is freed with std::free on both returns below, including
    // when the converter fails but has still set it.
    const std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
    if (!ok || !svg)
        return {};
    return RenderSvg(QByteArray(svg, static_cast<qsizetype>(svgLength)), size);
}

struct WmfApiDeleter
{
    void operator()(wmfAPI *api) const { wmf_api_destroy(api); }
};

QByteArray WmfToSvg(const QByteArray &bytes)
{
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    wmfAPI *raw = nullptr;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    // A failed create may still have set the handle, so it is destroyed here, before the guard
    // below exists.
    if (wmf_api_create(&raw, flags, &options) != wmf_E_None) {
        if (raw)
            wmf_api_destroy(raw);
        return {};
    }
    // From here the guard destroys the API on every return, whichever step fails.
    const std::unique_ptr<wmfAPI, WmfApiDeleter> api(raw);
    QByteArray input = bytes; // kept alive while the metafile is played
    if (wmf_mem_open(raw, reinterpret_cast<unsigned char *>(input.data()), input.size()) !=
        wmf_E_None)
        return {};
    wmfD_Rect bbox{};
    // The scan fills the bounding box that both the SVG device and the playback use.
    if (wmf_scan(raw, 0, &bbox) != wmf_E_None)
        return {};
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf_display_size(raw, &width, &height, ReferenceDpi, ReferenceDpi) != wmf_E_None)
        return {};
    // The display size at 96 dots per inch, once bounded, becomes the SVG device's width and
    // height.
    const QSize size = Bounded(QSizeF(width, height));
    if (size.isEmpty())
        return {};
    wmf_svg_t *device = WMF_SVG_GetData(raw);
    device->bbox = bbox;
    device->width = static_cast<unsigned int>(size.width());
    device->height = static_cast<unsigned int>(size.height());
    device->out = wmf_stream_create(raw, nullptr);
    const wmf_error_t played = wmf_play(raw, 0, &bbox);
    char *svg = nullptr;
    unsigned long svgLength = 0;
    wmf_stream_destroy(raw, device->out, &svg, &svgLength);
    // The buffer belongs to the API's own allocator, which frees it with the API.
    if (played != wmf_E_None || !svg)
        return {};
    return QByteArray(svg, static_cast<qsizetype>(svgLength));
}
} // namespace

bool IsEnhancedMetafile(const QByteArray &bytes)
{
    // Needs record type 1 at the start and the " EMF" signature at byte 40; the 88-byte minimum
    // also covers the frame that EmfFrameSize reads.
    return bytes.size() >= EmfHeaderMinSize && bytes.mid(40, 4) == " EMF" &&
           qFromLittleEndian<quint32>(bytes.constData()) == 1;
}

bool IsWindowsMetafile(const QByteArray &bytes)
{
    if (bytes.size() < 22)
        return false;
    const auto *u = reinterpret_cast<const uchar *>(bytes.constData());
    // A placeable key suffices on its own; otherwise the first three 16-bit fields of the plain
    // header must all match.
    if (qFromLittleEndian<qint32>(u) == PlaceableKey)
        return true;
    const quint16 type = qFromLittleEndian<quint16>(u);
    const quint16 headerWords = qFromLittleEndian<quint16>(u + 2);
    const quint16 version = qFromLittleEndian<quint16>(u + 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0300 || version == 0x0100);
}

QImage RenderMetafile(const QByteArray &bytes)
{
    // Enhanced metafiles are tried first; bytes that pass neither test give a null image.
    if (IsEnhancedMetafile(bytes))
        return RenderEmf(bytes);
    if (IsWindowsMetafile(bytes)) {
        const QByteArray svg = WmfToSvg(bytes);
        // With an empty size, RenderSvg takes the SVG's own default size and bounds it again.
        return svg.isEmpty() ? QImage() : RenderSvg(svg, QSize());
    }
    return {};
}
