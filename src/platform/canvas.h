#pragma once

#include "platform/colors.h"
#include "platform/geometry.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CanvasSink;
class QPaintDevice;
class QPainter;
class Bitmap;
class Metafile;

// Drawing codes that templates and page records store, so their values are
// fixed.
enum PenStyle : int
{
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psClear = 5,
    psInsideFrame = 6
};

// Raster mixes of the pen (and of shape interiors) with what is already drawn.
// They work on bitmap canvases; vector devices (PDF, printers, metafiles) draw
// every mode other than black, white and no-operation as copy.
enum PenMode : int
{
    pmCopy = 0,
    pmBlack = 1,
    pmWhite = 2,
    pmNop = 3,
    pmNot = 4,
    pmNotCopy = 5,
    pmMergePenNot = 6,
    pmMaskPenNot = 7,
    pmMergeNotPen = 8,
    pmMaskNotPen = 9,
    pmMerge = 10,
    pmNotMerge = 11,
    pmMask = 12,
    pmNotMask = 13,
    pmXor = 14,
    pmNotXor = 15
};

enum BrushStyle : int
{
    bsSolid = 0,
    bsClear = 1,
    bsBDiagonal = 2,
    bsFDiagonal = 3,
    bsCross = 4,
    bsDiagCross = 5,
    bsHorizontal = 6,
    bsVertical = 7
};

// Text formats of DrawText, with the numeric values stored data use.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// Reference-point alignment of ExtTextOut/TextOut.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;

inline constexpr unsigned ETO_OPAQUE = 0x2;
inline constexpr unsigned ETO_CLIPPED = 0x4;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;

inline constexpr int DEFAULT_CHARSET = 1;

// Font style set; the bit values are this type's own (page records use a
// different order, see FontStylesFromRecordBits).
enum FontStyle : unsigned
{
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8
};

// Records and templates store the styles as 1 bold, 2 italic, 4 strike-out,
// 8 underline.
unsigned FontStylesFromRecordBits(int bits);
int RecordBitsFromFontStyles(unsigned styles);

// A logical font. Height is in logical units of the canvas: negative means
// the character height (em size), positive the cell height (ascent +
// descent), zero the default size. Size is in points through PixelsPerInch.
class CanvasFont
{
public:
    CanvasFont();

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    int Charset() const { return m_charset; }
    void SetCharset(int charset) { m_charset = charset; }
    ColorRef Color() const { return m_color; }
    void SetColor(ColorRef color) { m_color = color; }
    unsigned Style() const { return m_style; }
    void SetStyle(unsigned styles) { m_style = styles; }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }
    // Points: Height = -MulDiv(size, PixelsPerInch, 72).
    int Size() const;
    void SetSize(int points);
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void SetPixelsPerInch(int ppi) { m_pixelsPerInch = ppi; }
    // Angles in tenths of a degree, counter-clockwise.
    int Escapement() const { return m_escapement; }
    void SetEscapement(int tenths) { m_escapement = tenths; }
    int Orientation() const { return m_orientation; }
    void SetOrientation(int tenths) { m_orientation = tenths; }

    // A copy of this font turned by the angle (escapement and orientation).
    CanvasFont Rotated(int tenths) const;

    // The Qt font for a height already scaled to device pixels.
    QFont ToQFont(int devicePixelHeight) const;

    friend bool operator==(const CanvasFont &, const CanvasFont &) = default;

private:
    QString m_name;
    int m_charset = DEFAULT_CHARSET;
    ColorRef m_color = Colors::WindowText;
    unsigned m_style = 0;
    int m_height;
    int m_pixelsPerInch;
    int m_escapement = 0;
    int m_orientation = 0;
};

struct CanvasPen
{
    ColorRef Color = Colors::Black;
    int Width = 1; // logical units; 0 is one device pixel
    int Style = psSolid;
    int Mode = pmCopy;
    friend bool operator==(const CanvasPen &, const CanvasPen &) = default;
};

struct CanvasBrush
{
    ColorRef Color = Colors::White;
    int Style = bsSolid;
    friend bool operator==(const CanvasBrush &, const CanvasBrush &) = default;
};

// An area in logical coordinates to fill; made from rectangles, rounded
// rectangles and ellipses (same corner rules as the shapes) and intersected.
class CanvasRegion
{
public:
    static CanvasRegion Rect(int left, int top, int right, int bottom);
    static CanvasRegion RoundRect(int left, int top, int right, int bottom, int cornerW,
                                  int cornerH);
    static CanvasRegion Ellipse(int left, int top, int right, int bottom);
    CanvasRegion Intersected(const CanvasRegion &other) const;
    bool IsEmpty() const { return m_path.isEmpty(); }
    const QPainterPath &Path() const { return m_path; }

private:
    QPainterPath m_path;
};

// The one drawing surface of the engine. It wraps a QPainter on any paint
// device (QImage, QPdfWriter, a printer, QPicture) and reproduces the pixel
// geometry the report layouts were made with: integer logical coordinates,
// right and bottom edges exclusive, lines without their end pixel, text cells
// of ascent + descent.
class Canvas
{
public:
    // Paints on the device; the painter is begun on first use and ended by
    // EndPaint or the destructor.
    explicit Canvas(QPaintDevice *device);
    // Paints through a painter someone else began (a print job, a widget);
    // its transform and clip stay as the base of everything drawn.
    explicit Canvas(QPainter *painter);
    virtual ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    QPaintDevice *Device() const { return m_device; }
    // Ends an own painter so that the device may be read or resized; the
    // state (font, pen, mapping ...) is kept and drawing resumes later.
    void EndPaint();
    bool IsBitmapDevice() const;

    // Device metrics.
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    int DeviceWidth() const;
    int DeviceHeight() const;

    // State.
    CanvasFont &Font() { return m_state.font; }
    const CanvasFont &Font() const { return m_state.font; }
    void SetFont(const CanvasFont &font) { m_state.font = font; }
    CanvasPen &Pen() { return m_state.pen; }
    const CanvasPen &Pen() const { return m_state.pen; }
    void SetPen(const CanvasPen &pen) { m_state.pen = pen; }
    CanvasBrush &Brush() { return m_state.brush; }
    const CanvasBrush &Brush() const { return m_state.brush; }
    void SetBrush(const CanvasBrush &brush) { m_state.brush = brush; }
    int BkMode() const { return m_state.bkMode; }
    void SetBkMode(int mode) { m_state.bkMode = mode; }
    ColorRef BkColor() const { return m_state.bkColor; }
    void SetBkColor(ColorRef color) { m_state.bkColor = color; }
    unsigned TextAlign() const { return m_state.textAlign; }
    // Returns the previous alignment.
    unsigned SetTextAlign(unsigned align);

    // Saves the whole state; returns its level (1, 2, ...). RestoreDC(-1)
    // restores the last saved state, RestoreDC(n) the state saved at level n
    // and drops the later ones. False when there is no such level.
    int SaveDC();
    bool RestoreDC(int level);
    // Clip to the intersection with a logical rectangle.
    void IntersectClipRect(int left, int top, int right, int bottom);
    void IntersectClipRect(const TRect &r) { IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom); }
    void ClearClip();
    // The bounding box of the clip in logical coordinates, if any.
    std::optional<TRect> ClipBox() const;

    // Mapping: MM_TEXT (one logical unit = one device pixel, origin moved by
    // the viewport origin) or MM_ANISOTROPIC (window extent to viewport
    // extent). SetMapMode returns the previous mode.
    int MapMode() const { return m_state.mapping.mode; }
    int SetMapMode(int mode);
    void SetWindowExt(int cx, int cy);
    void SetViewportExt(int cx, int cy);
    void SetViewportOrg(int x, int y);
    void SetWindowOrg(int x, int y);
    QPoint LogicalToDevice(QPoint p) const;
    QPoint DeviceToLogical(QPoint p) const;

    // Shapes.
    void FillRect(const TRect &r);
    void FillRect(const TRect &r, const CanvasBrush &brush);
    void FrameRect(const TRect &r, const CanvasBrush &brush);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect &r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH);
    void Ellipse(int left, int top, int right, int bottom);
    void Polygon(const QPolygon &points);
    void Polyline(const QPolygon &points);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return m_state.penPos; }
    void FillRgn(const CanvasRegion &region, const CanvasBrush &brush);
    void FillRgn(const CanvasRegion &region) { FillRgn(region, m_state.brush); }
    void SetPixel(int x, int y, ColorRef color);
    ColorRef Pixel(int x, int y) const; // bitmap devices only; Colors::None elsewhere

    // Pictures. Draw puts the picture at its own size in logical units;
    // StretchDraw fits it into the rectangle. A transparent bitmap leaves
    // its transparent colour out.
    void Draw(int x, int y, const Bitmap &bitmap);
    void Draw(int x, int y, const Metafile &metafile);
    void Draw(int x, int y, const QImage &image);
    void StretchDraw(const TRect &dest, const Bitmap &bitmap);
    void StretchDraw(const TRect &dest, const Metafile &metafile);
    void StretchDraw(const TRect &dest, const QImage &image);
    // Stretching copy of part of another canvas (which must be a bitmap).
    void CopyRect(const TRect &dest, const Canvas &source, const TRect &sourceRect);
    // Device-independent bits of part of an image stretched onto the device.
    void StretchDIBits(const TRect &dest, const QImage &image, const TRect &sourceRect);

    // Text. DrawText returns the height of the text. With DT_CALCRECT it
    // draws nothing and sets rect to what the text needs: left and top stay,
    // the width becomes that of the widest line (wider than given only for a
    // word too long to break), the height that of all lines. Line height is
    // ascent + descent; DT_VCENTER and DT_BOTTOM apply to single lines; the
    // text is clipped to rect unless DT_NOCLIP.
    int DrawText(const QString &text, TRect &rect, unsigned format);
    // Text at a reference point placed by TextAlign (left, right or centre;
    // top, bottom or baseline) and turned about it by the font's escapement.
    // ETO_CLIPPED clips to rect, ETO_OPAQUE fills rect with BkColor first.
    void ExtTextOut(int x, int y, unsigned options, const TRect *rect, const QString &text);
    void TextOut(int x, int y, const QString &text);
    void TextRect(const TRect &rect, int x, int y, const QString &text);
    QSize TextExtent(const QString &text);
    int TextWidth(const QString &text) { return TextExtent(text).width(); }
    int TextHeight(const QString &text) { return TextExtent(text).height(); }

    // The painter, begun, with the base transform; for callers that draw
    // something this class has no call for.
    QPainter &Painter();

private:
    struct Mapping
    {
        int mode = MM_TEXT;
        QPoint windowOrg{0, 0};
        QSize windowExt{1, 1};
        QPoint viewportOrg{0, 0};
        QSize viewportExt{1, 1};
    };
    struct State
    {
        CanvasFont font;
        CanvasPen pen;
        CanvasBrush brush;
        int bkMode = OPAQUE;
        ColorRef bkColor = Colors::White;
        unsigned textAlign = TA_LEFT | TA_TOP;
        Mapping mapping;
        std::optional<QRegion> clip; // device coordinates
        QPoint penPos{0, 0};
        int dashPhase = 0;
    };

    void BeginIfNeeded();
    void ApplyClip();
    double ScaleX() const;
    double ScaleY() const;
    int DeviceLength(int logical, bool horizontal) const;
    TRect ToDevice(const TRect &r) const;
    TRect ToLogical(const TRect &r) const;
    int DevicePenWidth() const;
    bool HasRasterOps() const;
    void ApplyPenMode();
    void ResetCompositionMode();
    QBrush QtBrush(const CanvasBrush &brush) const;
    QColor PenColor() const;
    void FillDeviceRect(const QRect &r, const CanvasBrush &brush);
    void FillDevicePath(const QPainterPath &path, const CanvasBrush &brush);
    // Composition and solid fills through the painter, or the sink.
    void Compose(int qtCompositionMode);
    void FillSolid(const QRect &r, const QColor &color);
    void StrokeDeviceRect(const TRect &d);
    void DrawDeviceLine(QPoint from, QPoint to);
    void DrawThinLine(QPoint from, QPoint to);
    void DrawDeviceImage(const QRect &target, const QImage &image, const QRect &source);
    struct FontCache;
    const FontCache &DeviceFont() const;
    struct Ink;
    Ink InkFor(ColorRef color) const;
    void DrawTextLine(const QString &line, int x, int y, unsigned format);
    void FillTextBackground(const QRect &cell);
    int Advance(const FontCache &fc, const QString &text) const;
    void SinkTextLine(const FontCache &fc, const QTransform &placement, QPoint origin,
                      const QString &text);
    QPoint AlignedCellOffset(const FontCache &fc, int width) const;
    void SinkExtTextOut(int x, int y, unsigned options, const TRect *rect, const QString &text);

    QPaintDevice *m_device = nullptr;
    CanvasSink *m_sink = nullptr; // the device, when it takes drawing directly
    std::unique_ptr<QPainter> m_ownPainter;
    QPainter *m_painter = nullptr;
    QTransform m_baseTransform;
    std::optional<QRegion> m_baseClip;
    State m_state;
    std::vector<State> m_saved;
    mutable std::unique_ptr<FontCache> m_fontCache;
};
