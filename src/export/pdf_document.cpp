/*
 * Turns canvas drawing into PDF operators. Each CanvasSink call appends to m_content, the content
 * of the page begun by BeginPage, and EndPage writes that content as a stream together with a page
 * object; Finish is called once after the last page. The catalog, page tree and shared resources
 * get object numbers in the constructor so that pages can refer to them, and Finish writes those
 * objects once every font and image is known. As a QPaintDevice it reports the paper's size at the
 * given resolution, but its paint engine takes no drawing, and such drawing, like fonts or text
 * the font table cannot handle, sets the refused flag. The fill colour, selected font and clip are
 * tracked to avoid repeated operators and are forgotten whenever a Q resets them.
 */
#include "export/pdf_document.h"

#include "export/pdf_finish.h"
#include "platform/errors.h"

#include <QCryptographicHash>
#include <QPaintEngine>
#include <climits>
#include <cmath>

namespace {

// Takes nothing: whatever reaches it is drawing the document's own calls
// do not cover, and the document is refused.
class RefusingPaintEngine final : public QPaintEngine
{
public:
    explicit RefusingPaintEngine(bool &refused) : QPaintEngine(AllFeatures), m_refused(refused) {}
    // begin and end succeed so that a QPainter can be opened on the device; the draw calls that
    // follow are what set the flag.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // State changes draw nothing by themselves and are not refused.
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return User; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { Refuse(); }
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override
    {
        Refuse();
    }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { Refuse(); }
    void drawTextItem(const QPointF &, const QTextItem &) override { Refuse(); }
    void drawPath(const QPainterPath &) override { Refuse(); }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { Refuse(); }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { Refuse(); }
    void drawRects(const QRect *, int) override { Refuse(); }
    void drawRects(const QRectF *, int) override { Refuse(); }
    void drawLines(const QLine *, int) override { Refuse(); }
    void drawLines(const QLineF *, int) override { Refuse(); }
    void drawEllipse(const QRectF &) override { Refuse(); }
    void drawEllipse(const QRect &) override { Refuse(); }
    void drawPoints(const QPointF *, int) override { Refuse(); }
    void drawPoints(const QPoint *, int) override { Refuse(); }

private:
    void Refuse() { m_refused = true; }
    bool &m_refused;
};

// Size past which ImageObject clears its lookup by image and rectangle.
constexpr qsizetype MaxImageKeys = 1000;

void AppendComponent(std::string &out, int component)
{
    // PDF colour operands run from 0 to 1: 255 gives 1 and 128 gives about 0.502.
    AppendNumber(out, component / 255.0);
}

} // namespace

PdfDocument::PdfDocument(ExportFile &out, const QPageLayout &paper, int resolution)
    : m_writer(out), m_fonts(m_writer), m_engine(std::make_unique<RefusingPaintEngine>(m_refused)),
      m_mediaBox(paper.fullRectPoints()), m_resolution(resolution)
{
    // m_fonts is built from m_writer, which is declared before it, so the writer exists first. The
    // three reserved numbers are written only in Finish, but every page refers to them before
    // then.
    m_catalog = m_writer.Reserve();
    m_pageTree = m_writer.Reserve();
    m_resources = m_writer.Reserve();
}

PdfDocument::~PdfDocument() = default;

QPaintEngine *PdfDocument::paintEngine() const
{
    return m_engine.get();
}

int PdfDocument::metric(PaintDeviceMetric metric) const
{
    // The media box is in points, 72 per inch. A 595 × 842 point page at resolution 300 is 2479 ×
    // 3508 device units and 210 × 297 mm.
    const double inchesWide = m_mediaBox.width() / 72.0;
    const double inchesHigh = m_mediaBox.height() / 72.0;
    switch (metric) {
    case PdmWidth:
        return qRound(inchesWide * m_resolution);
    case PdmHeight:
        return qRound(inchesHigh * m_resolution);
    case PdmWidthMM:
        return qRound(inchesWide * 25.4);
    case PdmHeightMM:
        return qRound(inchesHigh * 25.4);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_resolution;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

// ---------------------------------------------------------------- pages

void PdfDocument::BeginPage()
{
    // Device units to points, with y downwards from the top of the paper;
    // the inner state is the one that clips.
    m_content.clear();
    // The matrix scales by 72/resolution, negates y and moves up by the paper height. At
    // resolution 300 the scale is 0.24, and device point (0, 0) lands on the top left corner (0,
    // height).
    AppendNumber(m_content, 72.0 / m_resolution);
    m_content += " 0 0 ";
    AppendNumber(m_content, -72.0 / m_resolution);
    m_content += " 0 ";
    AppendNumber(m_content, m_mediaBox.height());
    m_content += " cm\nq\n";
    // A new stream starts with no fill colour or font selected, and a clip carried over from the
    // previous page must be set again inside the fresh q.
    m_fillKnown = false;
    m_textFace = -1;
    m_clipPending = m_clip.has_value();
}

void PdfDocument::EndPage()
{
    // PrepareClip's Q q keeps the nesting at one level, so this single Q balances the q from
    // BeginPage.
    m_content += "Q\n";
    const int content = m_writer.Reserve();
    m_writer.Stream(content, m_content);
    const int page = m_writer.Reserve();
    // Every page points to the same resources object, which Finish fills with the fonts and images
    // of all pages.
    std::string object = "<< /Type /Page /Parent " + std::to_string(m_pageTree) +
                         " 0 R /MediaBox [0 0 " + std::to_string(m_mediaBox.width()) + ' ' +
                         std::to_string(m_mediaBox.height()) + "] /Resources " +
                         std::to_string(m_resources) + " 0 R /Contents " + std::to_string(content) +
                         " 0 R >>";
    m_writer.Object(page, std::move(object));
    m_pages.push_back(page);
}

void PdfDocument::Finish(const PdfInformation &information)
{
    // Fonts are written only now, after every page has used them.
    const std::string fonts = m_fonts.WriteFonts();
    m_writer.Object(m_resources, "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " + fonts +
                                     ">> /XObject << " + m_imageResources + ">> >>");
    // Kids lists the page objects in the order EndPage wrote them.
    std::string tree = "<< /Type /Pages /Count " + std::to_string(m_pages.size()) + " /Kids [";
    for (const int page : m_pages) {
        AppendNumber(tree, page);
        tree += " 0 R ";
    }
    tree += "] >>";
    m_writer.Object(m_pageTree, tree);
    m_writer.Object(m_catalog,
                    "<< /Type /Catalog /Pages " + std::to_string(m_pageTree) + " 0 R >>");
    const int info = m_writer.Reserve();
    const QByteArray dictionary = PdfInformationDictionary(information);
    m_writer.Object(info, std::string(dictionary.constData(), dictionary.size()));
    m_writer.Finish(m_catalog, info);
}

// ---------------------------------------------------------------- state

void PdfDocument::SetClip(const std::optional<QRegion> &clip)
{
    // Setting the same clip again appends nothing. A change is only noted and applied by
    // PrepareClip before the next drawing, so several changes with no drawing between them cost
    // one Q q.
    if (clip == m_clip)
        return;
    m_clip = clip;
    m_clipPending = true;
}

// A clip can only shrink within a graphics state: a new one starts from the
// page's state again.
void PdfDocument::PrepareClip()
{
    if (!m_clipPending)
        return;
    // Q returns to the page's base state, which keeps the device matrix but drops the old clip,
    // fill colour and font; q then saves that state again for the next clip.
    m_content += "Q q\n";
    if (m_clip) {
        // A QRegion's rectangles do not overlap, so one path made of them clips to their union. An
        // empty region gets a zero-size rectangle that clips away everything, while no region at
        // all leaves the page unclipped.
        for (const QRect &r : *m_clip) {
            AppendNumber(m_content, r.x());
            m_content += ' ';
            AppendNumber(m_content, r.y());
            m_content += ' ';
            AppendNumber(m_content, r.width());
            m_content += ' ';
            AppendNumber(m_content, r.height());
            m_content += " re\n";
        }
        if (m_clip->isEmpty())
            m_content += "0 0 0 0 re\n";
        m_content += "W n\n";
    }
    m_fillKnown = false;
    m_textFace = -1;
    m_clipPending = false;
}

void PdfDocument::AppendColor(QColor color)
{
    AppendComponent(m_content, color.red());
    m_content += ' ';
    AppendComponent(m_content, color.green());
    m_content += ' ';
    AppendComponent(m_content, color.blue());
}

void PdfDocument::SetFill(QColor color)
{
    // Colours are compared through rgb(), which leaves out alpha; AppendColor does not write alpha
    // either.
    if (m_fillKnown && m_fill == color.rgb())
        return;
    AppendColor(color);
    m_content += " rg\n";
    m_fill = color.rgb();
    m_fillKnown = true;
}

// ---------------------------------------------------------------- shapes

void PdfDocument::FillRect(const QRect &rect, QColor color)
{
    // An empty rectangle appends nothing, not even a pending clip.
    if (rect.isEmpty())
        return;
    PrepareClip();
    SetFill(color);
    AppendNumber(m_content, rect.x());
    m_content += ' ';
    AppendNumber(m_content, rect.y());
    m_content += ' ';
    AppendNumber(m_content, rect.width());
    m_content += ' ';
    AppendNumber(m_content, rect.height());
    m_content += " re f\n";
}

void PdfDocument::AppendPath(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt stores a cubic curve as a CurveToElement followed by two data elements holding the
        // remaining points, and the three points are written as one c. A curve element without two
        // followers is written as a line.
        if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
            for (int k = 0; k < 3; ++k) {
                const QPainterPath::Element p = path.elementAt(i + k);
                AppendNumber(m_content, p.x);
                m_content += ' ';
                AppendNumber(m_content, p.y);
                m_content += ' ';
            }
            m_content += "c\n";
            i += 2;
            continue;
        }
        AppendNumber(m_content, e.x);
        m_content += ' ';
        AppendNumber(m_content, e.y);
        // Every element that is not a move, including a data element reached on its own, becomes a
        // line.
        m_content += e.type == QPainterPath::MoveToElement ? " m\n" : " l\n";
    }
}

void PdfDocument::FillPath(const QPainterPath &path, QColor color)
{
    if (path.isEmpty())
        return;
    PrepareClip();
    SetFill(color);
    AppendPath(path);
    // Qt's odd-even rule is PDF's f* and its winding rule is f.
    m_content += path.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
}

void PdfDocument::StrokePath(const QPainterPath &path, const QPen &pen)
{
    if (path.isEmpty() || pen.style() == Qt::NoPen)
        return;
    PrepareClip();
    // A pen of width 0 is drawn one device unit wide; widths are in device units because the page
    // matrix is still in force.
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    // Stroke colour, width, caps, joins and dashes sit inside q Q, so they do not leak into later
    // drawing and the tracked fill stays valid.
    m_content += "q ";
    AppendColor(pen.color());
    m_content += " RG ";
    AppendNumber(m_content, width);
    m_content += " w ";
    // Flat and any other caps map to 0, round caps to 1 and square caps to 2. Joins map the same
    // way: round 1, bevel 2, miter and the rest 0.
    AppendNumber(m_content, pen.capStyle() == Qt::RoundCap    ? 1
                            : pen.capStyle() == Qt::SquareCap ? 2
                                                              : 0);
    m_content += " J ";
    AppendNumber(m_content, pen.joinStyle() == Qt::RoundJoin   ? 1
                            : pen.joinStyle() == Qt::BevelJoin ? 2
                                                               : 0);
    m_content += " j ";
    if (pen.style() != Qt::SolidLine) {
        // Qt's dashes are in pen widths.
        m_content += '[';
        for (const qreal dash : pen.dashPattern()) {
            // A DashLine pattern {4, 2} at width 3 becomes [12 6].
            AppendNumber(m_content, dash * width);
            m_content += ' ';
        }
        m_content += "] 0 d ";
    }
    m_content += '\n';
    AppendPath(path);
    m_content += "S Q\n";
}

// ---------------------------------------------------------------- pictures

int PdfDocument::ImageObject(const QImage &image, const QRect &source)
{
    // Fast path: the same QImage and source rectangle give the same object, and cacheKey changes
    // when the image is modified.
    const QString key = QString::number(image.cacheKey()) + u'/' + QString::number(source.x()) +
                        u',' + QString::number(source.y()) + u',' +
                        QString::number(source.width()) + u',' + QString::number(source.height());
    const auto known = m_imageByKey.constFind(key);
    if (known != m_imageByKey.constEnd())
        return *known;

    // ARGB32 is not premultiplied, so qRed and the others below read straight colour values.
    const QImage part = (source == image.rect() ? image : image.copy(source))
                            .convertToFormat(QImage::Format_ARGB32);
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(part.constBits()), part.sizeInBytes()),
        QCryptographicHash::Sha1);
    // The size is part of the key because equal bytes can form different shapes: a 2 × 3 and a 3 ×
    // 2 picture have the same number of pixels.
    const QByteArray contentKey =
        digest + QByteArray::number(part.width()) + 'x' + QByteArray::number(part.height());
    // Pictures made anew for every page would fill the first table page by
    // page: it is only a shortcut, so it starts again when it grows large.
    if (m_imageByKey.size() > MaxImageKeys)
        m_imageByKey.clear();
    // A picture already written under another image or rectangle is reused and recorded under this
    // key too. The content table is never cleared, so it grows with each distinct picture.
    const auto same = m_imageByContent.constFind(contentKey);
    if (same != m_imageByContent.constEnd()) {
        m_imageByKey.insert(key, *same);
        return *same;
    }

    // Each pixel gives 3 RGB bytes and 1 alpha byte; the alpha bytes are used only when some pixel
    // is not fully opaque.
    std::string rgb;
    std::string alpha;
    rgb.reserve(static_cast<size_t>(part.width()) * part.height() * 3);
    bool translucent = false;
    for (int y = 0; y < part.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(part.constScanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            rgb += static_cast<char>(qRed(line[x]));
            rgb += static_cast<char>(qGreen(line[x]));
            rgb += static_cast<char>(qBlue(line[x]));
            alpha += static_cast<char>(qAlpha(line[x]));
            translucent = translucent || qAlpha(line[x]) != 255;
        }
    }
    const std::string size =
        " /Width " + std::to_string(part.width()) + " /Height " + std::to_string(part.height());
    std::string extra = "/Type /XObject /Subtype /Image" + size + " /BitsPerComponent 8";
    if (translucent) {
        // The alpha bytes become a grey soft mask of the same size, given its number before the
        // picture so that the picture's dictionary can name it.
        const int mask = m_writer.Reserve();
        m_writer.Stream(mask, std::move(alpha),
                        "/Type /XObject /Subtype /Image" + size +
                            " /BitsPerComponent 8 /ColorSpace /DeviceGray");
        extra += " /SMask " + std::to_string(mask) + " 0 R";
    }
    const int number = m_writer.Reserve();
    m_writer.Stream(number, std::move(rgb), extra + " /ColorSpace /DeviceRGB");
    // Object 12 adds "/Im12 12 0 R " to the shared XObject dictionary, and DrawImage names it the
    // same way.
    m_imageResources += "/Im" + std::to_string(number) + ' ' + std::to_string(number) + " 0 R ";
    m_imageByKey.insert(key, number);
    m_imageByContent.insert(contentKey, number);
    return number;
}

void PdfDocument::DrawImage(const QRectF &target, const QImage &image, const QRect &source)
{
    // The source is cut to the image first, since nothing outside the image can be drawn.
    const QRect inside = source.intersected(image.rect());
    if (target.isEmpty() || inside.isEmpty())
        return;
    // The image object goes to the writer and not to m_content, so it can be made before the clip
    // is prepared.
    const int number = ImageObject(image, inside);
    PrepareClip();
    // The image's unit square, top row first, onto the target.
    m_content += "q ";
    AppendNumber(m_content, target.width());
    m_content += " 0 0 ";
    AppendNumber(m_content, -target.height());
    m_content += ' ';
    AppendNumber(m_content, target.x());
    m_content += ' ';
    // For a target at (10, 20) of size 100 × 50 the matrix is 100 0 0 -50 10 70, which puts the
    // image's top row at device y 20 and its bottom row at y 70.
    AppendNumber(m_content, target.y() + target.height());
    m_content += " cm /Im" + std::to_string(number) + " Do Q\n";
}

// ---------------------------------------------------------------- text

int PdfDocument::FaceOf(const QFont &font)
{
    // A negative face is one the font table cannot take; it is still returned, and the document is
    // refused.
    const int face = m_fonts.SizedFaceOf(font);
    if (face < 0)
        m_refused = true;
    return face;
}

int PdfDocument::TextAdvance(int face, QStringView text)
{
    // The advance is rounded to whole device units; when it cannot be measured, the document is
    // refused and -1 is returned.
    const double advance = m_fonts.Advance(face, text);
    if (advance < 0) {
        m_refused = true;
        return -1;
    }
    return qRound(advance);
}

void PdfDocument::DrawText(int face, const QTransform &placement, QPointF origin, QStringView text,
                           QColor color)
{
    PrepareClip();
    SetFill(color);
    // Glyph space is y upwards.
    const QTransform m = QTransform(1, 0, 0, -1, origin.x(), origin.y()) * placement;
    m_content += "BT ";
    // The font is part of the graphics state: kept until the clip changes.
    if (face != m_textFace) {
        m_fonts.AppendFontSelection(m_content, face);
        m_textFace = face;
    }
    for (const double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()}) {
        AppendNumber(m_content, v);
        m_content += ' ';
    }
    m_content += "Tm ";
    // When the glyphs cannot be written the document is refused, and Tj ET still follow so that
    // the text object stays closed.
    if (!m_fonts.AppendGlyphs(m_content, face, text))
        m_refused = true;
    m_content += " Tj ET\n";
}
