/*
 * Turns drawing calls made in logical coordinates (pens, brushes, fonts, clip rectangles, map
 * modes, pen mix modes) into pixel output on a Qt paint device, or into calls on a CanvasSink when
 * the device is one. Each call maps its points through the current Mapping into integer device
 * pixels and then draws either with a QPainter or through the sink. The painter is either borrowed
 * from the caller or created on first use by BeginIfNeeded and ended by EndPaint. Drawing state
 * lives in m_state; SaveDC and RestoreDC keep copies of it on a stack, and ApplyClip must run
 * after every clip change. Each figure sets the composition mode for its pen mix mode and resets
 * it to SourceOver afterwards. One-pixel lines are stepped pixel by pixel so that dash patterns
 * carry on from one segment to the next.
 */
#include "platform/canvas.h"

#include "platform/bitmap.h"
#include "platform/canvas_private.h"
#include "platform/canvas_sink.h"
#include "platform/device_metrics.h"
#include "platform/rounding.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {
// Point size given to new fonts and used when a font's height is zero; at 96 pixels per inch it
// becomes 8*96/72, about 10.7 pixels, stored as a negative height.
constexpr int DefaultFontPoints = 8;

// Dash patterns of one-pixel pens, in pixels on/off.
constexpr std::array<int, 2> DashPattern{18, 6};
constexpr std::array<int, 2> DotPattern{3, 3};
// Runs alternate on and off, starting with an on run, so even indices are drawn.
constexpr std::array<int, 4> DashDotPattern{9, 6, 3, 6};
constexpr std::array<int, 6> DashDotDotPattern{9, 3, 3, 3, 3, 3};

// The span points into the static arrays above, so it stays valid after the call; styles without a
// pattern get an empty span.
std::span<const int> PatternOf(int style)
{
    switch (style) {
    case psDash:
        return DashPattern;
    case psDot:
        return DotPattern;
    case psDashDot:
        return DashDotPattern;
    case psDashDotDot:
        return DashDotDotPattern;
    default:
        return {};
    }
}

// Relies on psDash through psDashDotDot being consecutive values, each of which has a case in
// PatternOf.
bool IsPatterned(int style)
{
    return style >= psDash && style <= psDashDotDot;
}

// Reduces the phase modulo the pattern's total length, then walks the runs. For DashDot {9,6,3,6}
// the period is 24; phase 40 gives 16, then 7 after the first run and 1 after the second, which
// falls in run 2, an even run, so the pixel is on.
bool PatternOn(std::span<const int> pattern, int phase)
{
    int period = 0;
    for (int v : pattern)
        period += v;
    int pos = phase % period;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i])
            return i % 2 == 0;
        pos -= pattern[i];
    }
    // Only reached if the runs do not cover pos, in which case the pixel counts as on.
    return true;
}

// bsSolid and any unknown style fill solid. bsClear maps to no brush, although the fill helpers
// return before asking for it.
Qt::BrushStyle HatchOf(int style)
{
    switch (style) {
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsClear:
        return Qt::NoBrush;
    default:
        return Qt::SolidPattern;
    }
}

// Pen mix modes become Qt raster ops. InkFor calls this only for 32-bit images and settles pmNop,
// pmBlack, pmWhite and pmNotCopy first; every other value draws as a plain copy.
QPainter::CompositionMode CompositionOf(int mode)
{
    switch (mode) {
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmMergePenNot:
        return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot:
        return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen:
        return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen:
        return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

QRect DeviceQRect(const TRect &r)
{
    return r.ToQRect();
}
} // namespace

// ---------------------------------------------------------------- styles

unsigned FontStylesFromRecordBits(int bits)
{
    // Record bits: 1 bold, 2 italic, 4 strike-out, 8 underline; other bits are ignored. For
    // example, 5 gives bold with strike-out. RecordBitsFromFontStyles is the exact inverse.
    unsigned styles = 0;
    if (bits & 1)
        styles |= fsBold;
    if (bits & 2)
        styles |= fsItalic;
    if (bits & 4)
        styles |= fsStrikeOut;
    if (bits & 8)
        styles |= fsUnderline;
    return styles;
}

int RecordBitsFromFontStyles(unsigned styles)
{
    int bits = 0;
    if (styles & fsBold)
        bits |= 1;
    if (styles & fsItalic)
        bits |= 2;
    if (styles & fsStrikeOut)
        bits |= 4;
    if (styles & fsUnderline)
        bits |= 8;
    return bits;
}

// ---------------------------------------------------------------- font

CanvasFont::CanvasFont()
    : m_name(QStringLiteral("MS Sans Serif")), m_pixelsPerInch(ScreenPixelsPerInchY())
{
    // A negative height is the character height without internal leading, the convention that
    // ToQFont's negative branch reads.
    m_height = -MulDiv(DefaultFontPoints, m_pixelsPerInch, 72);
}

int CanvasFont::Size() const
{
    // Converts back to points. A height of -11 at 96 pixels per inch gives 11*72/96, about 8
    // points.
    return -MulDiv(m_height, 72, m_pixelsPerInch);
}

void CanvasFont::SetSize(int points)
{
    m_height = -MulDiv(points, m_pixelsPerInch, 72);
}

// The copy keeps name, size and style; escapement and orientation both take the same angle in
// tenths.
CanvasFont CanvasFont::Rotated(int tenths) const
{
    CanvasFont rotated = *this;
    rotated.m_escapement = tenths;
    rotated.m_orientation = tenths;
    return rotated;
}

// devicePixelHeight is in device pixels and follows the sign convention of m_height: negative for
// the em height, positive for the whole cell height, and zero for the default size.
QFont CanvasFont::ToQFont(int devicePixelHeight) const
{
    QFont font(m_name);
    font.setBold(m_style & fsBold);
    font.setItalic(m_style & fsItalic);
    font.setUnderline(m_style & fsUnderline);
    font.setStrikeOut(m_style & fsStrikeOut);
    // Widths are plain sums of advances, as the layouts were measured.
    font.setKerning(false);
    // Kept negative so that the zero case falls into the em-height branch below.
    int height = devicePixelHeight;
    if (height == 0)
        height = -MulDiv(DefaultFontPoints, m_pixelsPerInch, 72);
    if (height < 0) {
        font.setPixelSize(std::max(1, -height));
        return font;
    }
    // A positive height is the whole cell: scale the em size to it.
    font.setPixelSize(std::max(1, height));
    // A single correction pass scales the em size by the ratio of the heights. Asking for a
    // 20-pixel cell that measures 23 sets the pixel size to 20*20/23, about 17, so the cell lands
    // near 20.
    const int cell = QFontMetrics(font).height();
    if (cell > 0 && cell != height)
        font.setPixelSize(std::max(1, MulDiv(height, height, cell)));
    return font;
}

// ---------------------------------------------------------------- region

CanvasRegion CanvasRegion::Rect(int left, int top, int right, int bottom)
{
    // normalized() lets swapped corners describe the same rectangle; right and bottom are taken as
    // plain coordinates.
    CanvasRegion region;
    region.m_path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    return region;
}

CanvasRegion CanvasRegion::RoundRect(int left, int top, int right, int bottom, int cornerW,
                                     int cornerH)
{
    CanvasRegion region;
    // The corner width and height are full ellipse sizes, so they are halved to radii.
    region.m_path.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(),
                                 cornerW / 2.0, cornerH / 2.0);
    return region;
}

CanvasRegion CanvasRegion::Ellipse(int left, int top, int right, int bottom)
{
    CanvasRegion region;
    region.m_path.addEllipse(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    return region;
}

CanvasRegion CanvasRegion::Intersected(const CanvasRegion &other) const
{
    CanvasRegion region;
    // The intersection is computed on paths, so rounded and elliptic regions stay exact until they
    // are filled.
    region.m_path = m_path.intersected(other.m_path);
    return region;
}

// ---------------------------------------------------------------- canvas

Canvas::Canvas(QPaintDevice *device) : m_device(device), m_sink(dynamic_cast<CanvasSink *>(device))
{
    // The sink is found by dynamic_cast on the device itself. Bitmaps and canvases without a
    // device size fonts at screen resolution so text measures as it does on screen, while other
    // devices use their logical DPI. PixelsPerInchY needs m_device, which the initializer list has
    // already set.
    m_state.font.SetPixelsPerInch(IsBitmapDevice() || device == nullptr ? ScreenPixelsPerInchY()
                                                                        : PixelsPerInchY());
    m_state.font.SetSize(DefaultFontPoints);
}

// The painter is borrowed and EndPaint never ends it. Its current transform and clip become the
// base that every later transform reset and clip intersection starts from.
Canvas::Canvas(QPainter *painter) : m_device(painter->device()), m_painter(painter)
{
    m_baseTransform = painter->worldTransform();
    if (painter->hasClipping())
        m_baseClip = painter->clipRegion();
    // Antialiasing is turned off so that fills and strokes land on whole pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    m_state.font.SetPixelsPerInch(IsBitmapDevice() ? ScreenPixelsPerInchY() : PixelsPerInchY());
    m_state.font.SetSize(DefaultFontPoints);
}

Canvas::~Canvas()
{
    EndPaint();
}

void Canvas::EndPaint()
{
    // Only a painter this canvas created is ended. After this, the next drawing call begins a
    // fresh painter through BeginIfNeeded.
    if (m_ownPainter) {
        if (m_ownPainter->isActive())
            m_ownPainter->end();
        m_ownPainter.reset();
        m_painter = nullptr;
    }
}

// Creates the painter lazily on the first drawing call. It throws FscError when there is no device
// or when QPainter::begin refuses the device, and in that case no half-begun painter is kept.
void Canvas::BeginIfNeeded()
{
    if (m_painter != nullptr)
        return;
    if (m_device == nullptr)
        throw FscError(QStringLiteral("Canvas has no device."));
    m_ownPainter = std::make_unique<QPainter>();
    if (!m_ownPainter->begin(m_device)) {
        m_ownPainter.reset();
        throw FscError(QStringLiteral("Canvas does not allow drawing."));
    }
    m_painter = m_ownPainter.get();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    // The base transform is captured before ApplyClip, which resets to it, so any clip set before
    // painting began takes effect now.
    m_baseTransform = m_painter->worldTransform();
    ApplyClip();
}

QPainter &Canvas::Painter()
{
    // Every use resets the world transform to the base. Mapping is done in integer device pixels
    // by this code, and the metafile drawing scales the painter only between save and restore.
    BeginIfNeeded();
    m_painter->setWorldTransform(m_baseTransform);
    return *m_painter;
}

bool Canvas::IsBitmapDevice() const
{
    // Only QImage devices qualify, which lets other methods static_cast m_device to QImage.
    return m_device != nullptr && m_device->devType() == QInternal::Image;
}

bool Canvas::HasRasterOps() const
{
    // Raster ops are used only on 32-bit images; on any other device, InkFor falls back to plain
    // copying.
    if (!IsBitmapDevice())
        return false;
    const QImage *image = static_cast<const QImage *>(m_device);
    return image->depth() == 32;
}

int Canvas::PixelsPerInchX() const
{
    // Bitmaps always report screen resolution, whatever DPI the image itself carries.
    if (IsBitmapDevice())
        return ScreenPixelsPerInchX();
    return m_device ? m_device->logicalDpiX() : ScreenPixelsPerInchX();
}

int Canvas::PixelsPerInchY() const
{
    if (IsBitmapDevice())
        return ScreenPixelsPerInchY();
    return m_device ? m_device->logicalDpiY() : ScreenPixelsPerInchY();
}

int Canvas::DeviceWidth() const
{
    return m_device ? m_device->width() : 0;
}
int Canvas::DeviceHeight() const
{
    return m_device ? m_device->height() : 0;
}

unsigned Canvas::SetTextAlign(unsigned align)
{
    // Returns the previous alignment so that callers can restore it.
    const unsigned previous = m_state.textAlign;
    m_state.textAlign = align;
    return previous;
}

// ---------------------------------------------------------------- state

int Canvas::SaveDC()
{
    // Stores a full copy of the state. The returned depth (1 after the first save) is the positive
    // level that RestoreDC accepts.
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool Canvas::RestoreDC(int level)
{
    const int count = static_cast<int>(m_saved.size());
    // A positive level is absolute and a negative one counts back from the top. With three saves,
    // level 2 gives index 1, restores m_saved[1] and keeps only m_saved[0]; level -1 gives index
    // 2, the latest save. Zero or an out-of-range level returns false and leaves the state
    // unchanged.
    const int index = level < 0 ? count + level : level - 1;
    if (level == 0 || index < 0 || index >= count)
        return false;
    m_state = m_saved[static_cast<size_t>(index)];
    m_saved.resize(static_cast<size_t>(index));
    // The restored state may carry a different clip, so it is pushed to the painter or sink again.
    ApplyClip();
    return true;
}

void Canvas::IntersectClipRect(int left, int top, int right, int bottom)
{
    // The clip is kept in device pixels and can only shrink. An empty mapped rectangle becomes an
    // empty region, which then clips everything away.
    const TRect d = ToDevice(TRect(left, top, right, bottom));
    const QRegion rect(d.IsEmpty() ? QRect() : DeviceQRect(d));
    m_state.clip = m_state.clip ? m_state.clip->intersected(rect) : rect;
    ApplyClip();
}

void Canvas::ClearClip()
{
    m_state.clip.reset();
    ApplyClip();
}

// Reports the device bounding box of the clip mapped back to logical units, so a non-rectangular
// clip gives its bounds. Without a clip it returns nullopt.
std::optional<TRect> Canvas::ClipBox() const
{
    if (!m_state.clip)
        return std::nullopt;
    return ToLogical(TRect::FromQRect(m_state.clip->boundingRect()));
}

void Canvas::ApplyClip()
{
    // A sink receives the clip itself, and no painter is touched.
    if (m_sink != nullptr) {
        m_sink->SetClip(m_state.clip);
        return;
    }
    // Without a painter yet, BeginIfNeeded applies the clip once painting starts.
    if (m_painter == nullptr)
        return;
    // Qt maps a clip region through the current world transform, and the state clip is in base
    // device coordinates, so the transform is reset first. Intersecting with the base clip keeps a
    // borrowed painter's clip from ever widening.
    m_painter->setWorldTransform(m_baseTransform);
    if (m_state.clip) {
        m_painter->setClipRegion(m_baseClip ? m_baseClip->intersected(*m_state.clip)
                                            : *m_state.clip);
    } else if (m_baseClip) {
        m_painter->setClipRegion(*m_baseClip);
    } else {
        m_painter->setClipping(false);
    }
}

// ---------------------------------------------------------------- mapping

int Canvas::SetMapMode(int mode)
{
    const int previous = m_state.mapping.mode;
    // Only MM_ANISOTROPIC keeps a scale; every other mode is stored as MM_TEXT, which maps one to
    // one. The previous mode is returned.
    m_state.mapping.mode = mode == MM_ANISOTROPIC ? MM_ANISOTROPIC : MM_TEXT;
    return previous;
}

void Canvas::SetWindowExt(int cx, int cy)
{
    // Zero extents are ignored, so the divisors in ScaleX and ScaleY never become zero.
    if (cx != 0 && cy != 0)
        m_state.mapping.windowExt = QSize(cx, cy);
}

void Canvas::SetViewportExt(int cx, int cy)
{
    if (cx != 0 && cy != 0)
        m_state.mapping.viewportExt = QSize(cx, cy);
}

void Canvas::SetViewportOrg(int x, int y)
{
    m_state.mapping.viewportOrg = QPoint(x, y);
}
void Canvas::SetWindowOrg(int x, int y)
{
    m_state.mapping.windowOrg = QPoint(x, y);
}

// The ratio of viewport extent to window extent: a viewport of 200 over a window of 100 gives 2.0.
// Extents of opposite sign give a negative scale, which flips the axis.
double Canvas::ScaleX() const
{
    const Mapping &m = m_state.mapping;
    if (m.mode != MM_ANISOTROPIC)
        return 1.0;
    return static_cast<double>(m.viewportExt.width()) / m.windowExt.width();
}

double Canvas::ScaleY() const
{
    const Mapping &m = m_state.mapping;
    if (m.mode != MM_ANISOTROPIC)
        return 1.0;
    return static_cast<double>(m.viewportExt.height()) / m.windowExt.height();
}

QPoint Canvas::LogicalToDevice(QPoint p) const
{
    const Mapping &m = m_state.mapping;
    // For example, with windowOrg x 10, scale 2 and viewportOrg x 5, logical x 13 becomes
    // (13-10)*2+5 = 11. Fractional results round half to even.
    return QPoint(RoundHalfEven((p.x() - m.windowOrg.x()) * ScaleX()) + m.viewportOrg.x(),
                  RoundHalfEven((p.y() - m.windowOrg.y()) * ScaleY()) + m.viewportOrg.y());
}

QPoint Canvas::DeviceToLogical(QPoint p) const
{
    const Mapping &m = m_state.mapping;
    // Inverse of LogicalToDevice. With fractional scales, a point sent to the device and back may
    // not come back to the same value.
    return QPoint(RoundHalfEven((p.x() - m.viewportOrg.x()) / ScaleX()) + m.windowOrg.x(),
                  RoundHalfEven((p.y() - m.viewportOrg.y()) / ScaleY()) + m.windowOrg.y());
}

int Canvas::DeviceLength(int logical, bool horizontal) const
{
    // The absolute value keeps lengths positive on flipped axes. A width of 3 at scale 0.5 gives
    // 1.5, which rounds to 2.
    return RoundHalfEven(logical * std::abs(horizontal ? ScaleX() : ScaleY()));
}

TRect Canvas::ToDevice(const TRect &r) const
{
    const QPoint a = LogicalToDevice(QPoint(r.Left, r.Top));
    const QPoint b = LogicalToDevice(QPoint(r.Right, r.Bottom));
    // Mapping through a negative scale swaps the corners, so min and max restore Left <= Right and
    // Top <= Bottom.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
            std::max(a.y(), b.y())};
}

TRect Canvas::ToLogical(const TRect &r) const
{
    const QPoint a = DeviceToLogical(QPoint(r.Left, r.Top));
    const QPoint b = DeviceToLogical(QPoint(r.Right, r.Bottom));
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
            std::max(a.y(), b.y())};
}

int Canvas::DevicePenWidth() const
{
    // A pen width of zero, or one scaled below half a pixel, still draws one pixel.
    return std::max(1, DeviceLength(m_state.pen.Width, true));
}

// ---------------------------------------------------------------- ink

Canvas::Ink Canvas::InkFor(ColorRef color) const
{
    // The pen's mix mode governs brush fills too, since the figures pass brush colours through
    // here as well.
    Ink ink;
    ink.color = ToQColor(color);
    ink.mode = QPainter::CompositionMode_SourceOver;
    switch (m_state.pen.Mode) {
    case pmNop:
        ink.draw = false;
        return ink;
    case pmBlack:
        ink.color = Qt::black;
        return ink;
    case pmWhite:
        ink.color = Qt::white;
        return ink;
    // Inverts the RGB channels and keeps alpha.
    case pmNotCopy:
        ink.color = QColor(255 - ink.color.red(), 255 - ink.color.green(), 255 - ink.color.blue(),
                           ink.color.alpha());
        return ink;
    default:
        break;
    }
    // The remaining modes become raster ops only where HasRasterOps holds; elsewhere they draw as
    // a plain copy.
    if (HasRasterOps())
        ink.mode = CompositionOf(m_state.pen.Mode);
    return ink;
}

QColor Canvas::PenColor() const
{
    return ToQColor(m_state.pen.Color);
}

QBrush Canvas::QtBrush(const CanvasBrush &brush) const
{
    return QBrush(ToQColor(brush.Color), HatchOf(brush.Style));
}

void Canvas::FillDeviceRect(const QRect &r, const CanvasBrush &brush)
{
    // Empty rectangles, clear brushes and colourless brushes draw nothing. A sink takes only solid
    // fills and reports hatched ones through Unsupported.
    if (r.isEmpty() || brush.Style == bsClear || brush.Color == Colors::None)
        return;
    if (m_sink != nullptr) {
        if (brush.Style != bsSolid)
            m_sink->Unsupported();
        else
            m_sink->FillRect(r, ToQColor(brush.Color));
        return;
    }
    QPainter &p = Painter();
    // With an opaque background mode, the gaps of a hatch show the background colour, so the
    // background is filled first and the hatch is painted over it.
    if (brush.Style != bsSolid && m_state.bkMode == OPAQUE)
        p.fillRect(r, ToQColor(m_state.bkColor));
    p.fillRect(r, QtBrush(brush));
}

void Canvas::FillDevicePath(const QPainterPath &path, const CanvasBrush &brush)
{
    if (brush.Style == bsClear || brush.Color == Colors::None)
        return;
    if (m_sink != nullptr) {
        if (brush.Style != bsSolid)
            m_sink->Unsupported();
        else
            m_sink->FillPath(path, ToQColor(brush.Color));
        return;
    }
    QPainter &p = Painter();
    if (brush.Style != bsSolid && m_state.bkMode == OPAQUE)
        p.fillPath(path, ToQColor(m_state.bkColor));
    p.fillPath(path, QtBrush(brush));
}

// A sink ignores composition. Callers set the mode for one figure and reset it to SourceOver
// straight after.
void Canvas::Compose(int qtCompositionMode)
{
    if (m_sink == nullptr)
        Painter().setCompositionMode(static_cast<QPainter::CompositionMode>(qtCompositionMode));
}

// Paints plain colour, with no brush style and no background; pen pixels and bands go through
// here.
void Canvas::FillSolid(const QRect &r, const QColor &color)
{
    if (m_sink != nullptr)
        m_sink->FillRect(r, color);
    else
        Painter().fillRect(r, color);
}

// ---------------------------------------------------------------- shapes

void Canvas::FillRect(const TRect &r)
{
    FillRect(r, m_state.brush);
}

void Canvas::FillRect(const TRect &r, const CanvasBrush &brush)
{
    const TRect d = ToDevice(r);
    FillDeviceRect(DeviceQRect(d), brush);
}

void Canvas::FrameRect(const TRect &r, const CanvasBrush &brush)
{
    // Draws a one-pixel border inside the mapped rectangle. The side strips are two pixels shorter
    // than the top and bottom so no pixel is drawn twice: a 5 by 4 frame gives strips of 5, 5, 2
    // and 2.
    const TRect d = ToDevice(r);
    if (d.IsEmpty())
        return;
    FillDeviceRect(QRect(d.Left, d.Top, d.Width(), 1), brush);
    FillDeviceRect(QRect(d.Left, d.Bottom - 1, d.Width(), 1), brush);
    FillDeviceRect(QRect(d.Left, d.Top + 1, 1, d.Height() - 2), brush);
    FillDeviceRect(QRect(d.Right - 1, d.Top + 1, 1, d.Height() - 2), brush);
}

void Canvas::Rectangle(int left, int top, int right, int bottom)
{
    // Mapping happens before the emptiness check, so a rectangle that shrinks to nothing in device
    // pixels draws nothing at all.
    const TRect d = ToDevice(TRect(left, top, right, bottom));
    if (d.IsEmpty())
        return;
    // The brush goes through the pen's mix mode, and the ink colour is written back into a copy of
    // the brush.
    const Ink brushInk = InkFor(m_state.brush.Color);
    const bool noPen = m_state.pen.Style == psClear || m_state.pen.Mode == pmNop;
    const int w = DevicePenWidth();
    // The interior inside the pen; without a pen one pixel less each way.
    TRect inner;
    // Example for d {0,0,10,10}: without a pen the interior is {0,0,9,9}; an inside-frame pen of
    // width 3 gives {3,3,7,7}; a centred width-3 pen gives {2,2,8,8}, since the outline centred on
    // pixels 0 and 9 covers 1 pixel inward on each side.
    if (noPen)
        inner = {d.Left, d.Top, d.Right - 1, d.Bottom - 1};
    else if (m_state.pen.Style == psInsideFrame)
        inner = {d.Left + w, d.Top + w, d.Right - w, d.Bottom - w};
    else
        inner = {d.Left + w - w / 2, d.Top + w - w / 2, d.Right - 1 - w / 2, d.Bottom - 1 - w / 2};
    if (brushInk.draw && !inner.IsEmpty()) {
        CanvasBrush brush = m_state.brush;
        brush.Color = FromQColor(brushInk.color);
        // Compose changes nothing on a sink, so a sink receives the fill without the mix mode.
        Compose(brushInk.mode);
        FillDeviceRect(DeviceQRect(inner), brush);
        Compose(QPainter::CompositionMode_SourceOver);
    }
    if (!noPen)
        StrokeDeviceRect(d);
}

void Canvas::StrokeDeviceRect(const TRect &d)
{
    // Thin pens, including patterned pens that only the mapping widened, are stroked as four
    // one-pixel lines through the last pixel row and column. DrawDeviceLine leaves out each end
    // pixel, so no corner is drawn twice.
    const int w = DevicePenWidth();
    const Ink ink = InkFor(m_state.pen.Color);
    if (!ink.draw)
        return;
    // dashPhase is reset once, so the pattern runs on around all four sides.
    if (w == 1 || (IsPatterned(m_state.pen.Style) && m_state.pen.Width <= 1)) {
        const QPoint corners[] = {{d.Left, d.Top},
                                  {d.Right - 1, d.Top},
                                  {d.Right - 1, d.Bottom - 1},
                                  {d.Left, d.Bottom - 1}};
        m_state.dashPhase = 0;
        // A rectangle one pixel wide or high becomes a single line. It is extended one pixel past
        // the far corner because the end pixel is left out: for width 1 it runs from (Left, Top)
        // to (Left, Bottom).
        if (d.Width() == 1 || d.Height() == 1) {
            DrawDeviceLine(corners[0],
                           corners[2] + QPoint(d.Width() == 1 ? 0 : 1, d.Height() == 1 ? 0 : 1));
            return;
        }
        for (int i = 0; i < 4; ++i)
            DrawDeviceLine(corners[i], corners[(i + 1) % 4]);
        return;
    }
    // Wide solid pen: four bands that never overlap, so raster mixes apply
    // to each pixel once.
    TRect outer;
    // A centred pen straddles the outline. With w 4 and d {0,0,10,10}, outer is {-2,-2,11,11}.
    if (m_state.pen.Style == psInsideFrame)
        outer = d;
    else
        outer = {d.Left - w / 2, d.Top - w / 2, d.Right - 1 - w / 2 + w, d.Bottom - 1 - w / 2 + w};
    // The band is capped at the outer size, so in a small rectangle the bands cannot overlap. When
    // the height is no more than the band, only the top band is drawn.
    const int band = std::min({w, outer.Width(), outer.Height()});
    Compose(ink.mode);
    const QColor c = ink.color;
    FillSolid(QRect(outer.Left, outer.Top, outer.Width(), band), c);
    if (outer.Height() > band)
        FillSolid(QRect(outer.Left, outer.Bottom - band, outer.Width(), band), c);
    const int midTop = outer.Top + band;
    const int midHeight = outer.Height() - 2 * band;
    if (midHeight > 0) {
        FillSolid(QRect(outer.Left, midTop, band, midHeight), c);
        if (outer.Width() > band)
            FillSolid(QRect(outer.Right - band, midTop, band, midHeight), c);
    }
    Compose(QPainter::CompositionMode_SourceOver);
}

void Canvas::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    const TRect d = ToDevice(TRect(left, top, right, bottom));
    if (d.IsEmpty())
        return;
    // Corner sizes are mapped per axis and halved to radii.
    const qreal rx = DeviceLength(cornerW, true) / 2.0;
    const qreal ry = DeviceLength(cornerH, false) / 2.0;
    QPainterPath path;
    // Width and height are reduced by one so the path edges pass through the centres of the last
    // pixel row and column.
    path.addRoundedRect(QRectF(d.Left, d.Top, d.Width() - 1, d.Height() - 1), rx, ry);
    const Ink brushInk = InkFor(m_state.brush.Color);
    if (brushInk.draw) {
        Compose(brushInk.mode);
        FillDevicePath(path, m_state.brush);
        Compose(QPainter::CompositionMode_SourceOver);
    }
    if (m_state.pen.Style == psClear)
        return;
    const Ink ink = InkFor(m_state.pen.Color);
    if (!ink.draw)
        return;
    Compose(ink.mode);
    // Miter joins keep the corners where the rounded path's straight edges meet.
    QPen pen(ink.color, DevicePenWidth());
    pen.setJoinStyle(Qt::MiterJoin);
    if (m_sink != nullptr)
        m_sink->StrokePath(path, pen);
    else
        Painter().strokePath(path, pen);
    Compose(QPainter::CompositionMode_SourceOver);
}

void Canvas::Ellipse(int left, int top, int right, int bottom)
{
    const TRect d = ToDevice(TRect(left, top, right, bottom));
    if (d.IsEmpty())
        return;
    const QRectF box(d.Left, d.Top, d.Width() - 1, d.Height() - 1);
    const Ink brushInk = InkFor(m_state.brush.Color);
    if (brushInk.draw) {
        QPainterPath fill;
        fill.addEllipse(box);
        Compose(brushInk.mode);
        FillDevicePath(fill, m_state.brush);
        Compose(QPainter::CompositionMode_SourceOver);
    }
    if (m_state.pen.Style == psClear)
        return;
    const Ink ink = InkFor(m_state.pen.Color);
    if (!ink.draw)
        return;
    Compose(ink.mode);
    const QPen pen(ink.color, DevicePenWidth());
    if (m_sink != nullptr) {
        QPainterPath outline;
        outline.addEllipse(box);
        m_sink->StrokePath(outline, pen);
    } else {
        QPainter &p = Painter();
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box);
    }
    Compose(QPainter::CompositionMode_SourceOver);
}

void Canvas::Polygon(const QPolygon &points)
{
    // Fewer than two points draw nothing. Filling needs three, but two points still draw an
    // outline, which goes there and back.
    if (points.size() < 2)
        return;
    QPolygon device;
    device.reserve(points.size());
    for (const QPoint &pt : points)
        device.append(LogicalToDevice(pt));
    const Ink brushInk = InkFor(m_state.brush.Color);
    // The fill uses the odd-even rule, so areas the outline crosses twice stay unfilled.
    if (brushInk.draw && points.size() >= 3) {
        QPainterPath fill;
        fill.addPolygon(QPolygonF(device));
        fill.closeSubpath();
        fill.setFillRule(Qt::OddEvenFill);
        Compose(brushInk.mode);
        FillDevicePath(fill, m_state.brush);
        Compose(QPainter::CompositionMode_SourceOver);
    }
    // The outline closes back to the first point, and the dash phase runs on around the whole
    // figure.
    m_state.dashPhase = 0;
    for (qsizetype i = 0; i < device.size(); ++i)
        DrawDeviceLine(device[i], device[(i + 1) % device.size()]);
}

void Canvas::Polyline(const QPolygon &points)
{
    if (points.isEmpty())
        return;
    // A single point draws nothing. The path is not closed, and the dash pattern continues across
    // segments.
    m_state.dashPhase = 0;
    QPoint previous = LogicalToDevice(points.front());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPoint next = LogicalToDevice(points[i]);
        DrawDeviceLine(previous, next);
        previous = next;
    }
}

void Canvas::MoveTo(int x, int y)
{
    // Pen position is kept in logical units. Only MoveTo resets the phase, so successive LineTo
    // calls continue one dash pattern.
    m_state.penPos = QPoint(x, y);
    m_state.dashPhase = 0;
}

void Canvas::LineTo(int x, int y)
{
    // The end point is mapped again on each call, so a mapping change between calls takes effect
    // on the next segment.
    DrawDeviceLine(LogicalToDevice(m_state.penPos), LogicalToDevice(QPoint(x, y)));
    m_state.penPos = QPoint(x, y);
}

void Canvas::DrawDeviceLine(QPoint from, QPoint to)
{
    // A zero-length line draws nothing, not even a single dot.
    if (m_state.pen.Style == psClear || from == to)
        return;
    const Ink ink = InkFor(m_state.pen.Color);
    if (!ink.draw)
        return;
    const int w = DevicePenWidth();
    // Lines one device pixel wide are stepped pixel by pixel.
    if (w == 1) {
        DrawThinLine(from, to);
        return;
    }
    Compose(ink.mode);
    QPen pen(ink.color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Logical widths above one draw solid whatever the style, as wide
    // pens always did; a thin pen only widened by the mapping keeps dashes.
    if (IsPatterned(m_state.pen.Style) && m_state.pen.Width <= 1) {
        // Qt measures dash patterns in pen widths, so the runs grow with the width that the
        // mapping gives the pen.
        const std::span<const int> pattern = PatternOf(m_state.pen.Style);
        QList<qreal> dashes;
        for (int v : pattern)
            dashes.append(static_cast<qreal>(v));
        // Round caps would fill the gaps, so dashed pens use flat caps.
        pen.setDashPattern(dashes);
        pen.setCapStyle(Qt::FlatCap);
    }
    if (m_sink != nullptr) {
        QPainterPath line(from);
        line.lineTo(to);
        m_sink->StrokePath(line, pen);
    } else {
        QPainter &p = Painter();
        p.setPen(pen);
        p.drawLine(from, to);
    }
    Compose(QPainter::CompositionMode_SourceOver);
}

// One-pixel lines step along the major axis and leave out the end pixel;
// dash patterns continue from segment to segment of one figure.
void Canvas::DrawThinLine(QPoint from, QPoint to)
{
    // The ink of the caller has draw set, since DrawDeviceLine has already checked it.
    const Ink ink = InkFor(m_state.pen.Color);
    Compose(ink.mode);
    const int style = m_state.pen.Style;
    const bool patterned = IsPatterned(style);
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    // Solid horizontal and vertical lines become one rectangle that leaves out the end pixel. From
    // (5,10) to (5,4), the run starts at 5 and is 6 high, covering 5 through 10.
    if (!patterned && (dx == 0 || dy == 0)) {
        QRect run = dx == 0 ? QRect(from.x(), std::min(from.y(), to.y() + 1), 1, std::abs(dy))
                            : QRect(std::min(from.x(), to.x() + 1), from.y(), std::abs(dx), 1);
        FillSolid(run, ink.color);
        Compose(QPainter::CompositionMode_SourceOver);
        return;
    }
    // An empty pattern belongs to solid styles, which skip PatternOn.
    const std::span<const int> pattern = PatternOf(style);
    // The gaps are painted with the background colour only in opaque background mode; otherwise
    // they are left untouched.
    const bool fillGaps = patterned && m_state.bkMode == OPAQUE;
    QPolygon on;
    QPolygon off;
    // steps is the longer axis length, so the end pixel is never plotted. From (0,0) to (4,2), the
    // error stepping plots (0,0), (1,0), (2,1) and (3,1).
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const int adx = std::abs(dx);
    const int ady = std::abs(dy);
    int x = from.x();
    int y = from.y();
    int error = 0;
    for (int i = 0; i < steps; ++i) {
        if (!patterned || PatternOn(pattern, m_state.dashPhase))
            on.append(QPoint(x, y));
        else if (fillGaps)
            off.append(QPoint(x, y));
        // The phase advances on every pixel, gaps included, and survives the call, so the next
        // segment carries on the same pattern.
        ++m_state.dashPhase;
        if (adx >= ady) {
            x += sx;
            error += 2 * ady;
            if (error > adx) {
                y += sy;
                error -= 2 * adx;
            }
        } else {
            y += sy;
            error += 2 * adx;
            if (error > ady) {
                x += sx;
                error -= 2 * ady;
            }
        }
    }
    // A sink receives single-pixel fills and no composition mode.
    if (m_sink != nullptr) {
        for (const QPoint &pt : on)
            m_sink->FillRect(QRect(pt, QSize(1, 1)), ink.color);
        for (const QPoint &pt : off)
            m_sink->FillRect(QRect(pt, QSize(1, 1)), ToQColor(m_state.bkColor));
        return;
    }
    QPainter &p = Painter();
    p.setPen(QPen(ink.color, 1));
    p.drawPoints(on);
    if (!off.isEmpty()) {
        // Gap pixels are drawn as a plain copy, not with the pen's mix mode.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(ToQColor(m_state.bkColor), 1));
        p.drawPoints(off);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::FillRgn(const CanvasRegion &region, const CanvasBrush &brush)
{
    if (region.IsEmpty())
        return;
    const Mapping &m = m_state.mapping;
    const double sx = ScaleX();
    const double sy = ScaleY();
    // The same affine as LogicalToDevice, but the path is not rounded to whole pixels. With scale
    // 2, window origin 10 and viewport origin 5, the offset is 5-20 = -15.
    const QTransform toDevice(sx, 0, 0, sy, m.viewportOrg.x() - m.windowOrg.x() * sx,
                              m.viewportOrg.y() - m.windowOrg.y() * sy);
    FillDevicePath(toDevice.map(region.Path()), brush);
}

void Canvas::SetPixel(int x, int y, ColorRef color)
{
    // The pixel is drawn in whatever composition the painter has, which each figure resets to
    // SourceOver.
    const QPoint d = LogicalToDevice(QPoint(x, y));
    FillSolid(QRect(d, QSize(1, 1)), ToQColor(color));
}

ColorRef Canvas::Pixel(int x, int y) const
{
    // Pixels can be read back only from images. Other devices, and points that map outside the
    // image, give Colors::None.
    if (!IsBitmapDevice())
        return Colors::None;
    const QImage *image = static_cast<const QImage *>(m_device);
    const QPoint d = LogicalToDevice(QPoint(x, y));
    if (!image->valid(d))
        return Colors::None;
    // QColor::fromRgb drops the alpha channel, so transparency in the image is not reported.
    return FromQColor(QColor::fromRgb(image->pixel(d)));
}

// ---------------------------------------------------------------- pictures

void Canvas::DrawDeviceImage(const QRect &target, const QImage &image, const QRect &source)
{
    if (target.isEmpty() || image.isNull() || source.isEmpty())
        return;
    if (m_sink != nullptr) {
        m_sink->DrawImage(QRectF(target), image, source);
        return;
    }
    QPainter &p = Painter();
    // Smooth scaling is switched off, so stretched images take nearest pixels and keep hard edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(target), image, QRectF(source));
}

void Canvas::Draw(int x, int y, const Bitmap &bitmap)
{
    // The destination is the bitmap's pixel size in logical units, so a scaled mapping stretches
    // the image.
    StretchDraw(TRect(x, y, x + bitmap.Width(), y + bitmap.Height()), bitmap);
}

void Canvas::Draw(int x, int y, const Metafile &metafile)
{
    StretchDraw(TRect(x, y, x + metafile.Width(), y + metafile.Height()), metafile);
}

void Canvas::Draw(int x, int y, const QImage &image)
{
    StretchDraw(TRect(x, y, x + image.width(), y + image.height()), image);
}

void Canvas::StretchDraw(const TRect &dest, const Bitmap &bitmap)
{
    if (bitmap.Empty())
        return;
    // A transparent bitmap draws its masked copy, and because drawing uses SourceOver, the masked
    // pixels leave the destination showing.
    StretchDraw(dest, bitmap.Transparent() ? bitmap.MaskedImage() : bitmap.Image());
}

void Canvas::StretchDraw(const TRect &dest, const QImage &image)
{
    DrawDeviceImage(DeviceQRect(ToDevice(dest)), image, image.rect());
}

void Canvas::StretchDraw(const TRect &dest, const Metafile &metafile)
{
    if (metafile.Empty())
        return;
    const TRect d = ToDevice(dest);
    if (d.IsEmpty())
        return;
    if (m_sink != nullptr) {
        m_sink->Unsupported(); // a metafile draws through a painter of its own
        return;
    }
    QPainter &p = Painter();
    p.save();
    // Translating and scaling the painter makes the picture's own size fill d. The restore undoes
    // both, and Painter() resets the transform on its next use anyway.
    p.translate(d.Left, d.Top);
    p.scale(static_cast<double>(d.Width()) / metafile.Width(),
            static_cast<double>(d.Height()) / metafile.Height());
    p.drawPicture(0, 0, metafile.Picture());
    p.restore();
}

void Canvas::CopyRect(const TRect &dest, const Canvas &source, const TRect &sourceRect)
{
    if (!source.IsBitmapDevice())
        throw FscError(QStringLiteral("CopyRect needs a bitmap source."));
    // The source rectangle is mapped with the source canvas's mapping and the destination with
    // this canvas's mapping.
    const QImage *image = static_cast<const QImage *>(source.m_device);
    // A copy first: source and destination may be the same bitmap.
    const QRect from = DeviceQRect(source.ToDevice(sourceRect));
    // The copy is taken before drawing, so copying within one bitmap reads the original pixels
    // even where areas overlap.
    const QImage part = image->copy(from);
    DrawDeviceImage(DeviceQRect(ToDevice(dest)), part, part.rect());
}

void Canvas::StretchDIBits(const TRect &dest, const QImage &image, const TRect &sourceRect)
{
    // The source rectangle is taken as image pixels without mapping, and only the destination is
    // mapped.
    DrawDeviceImage(DeviceQRect(ToDevice(dest)), image, DeviceQRect(sourceRect));
}
