/*
 * Draws the program's small toolbar pictures as QPainter vector shapes on a transparent
 * ToolGlyphSize square, and turns each picture into a strip of four button states. Draw dispatches
 * on ToolGlyph to helpers that paint at fixed coordinates between about 1 and 15.5, with no
 * scaling to the image size. ToolGlyphPicture runs Draw with antialiasing on a Blank image.
 * GlyphStrip then places the normal picture, a greyed etched copy, a lighter copy and a darker
 * copy side by side in that order.
 */
#include "ui/tool_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

const QColor Ink(40, 40, 40);
const QColor PaperEdge(90, 100, 120);
const QColor ArrowFill(20, 110, 190);
const QColor ArrowEdge(10, 60, 120);

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // closeSubpath joins the last point back to the first, so the outline is drawn closed.
    path.closeSubpath();
    return path;
}

void FillAndFrame(QPainter &p, const QPainterPath &path, const QColor &fill, const QColor &edge)
{
    // Round caps and joins soften the corners of the one-unit outline.
    p.setPen(QPen(edge, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// A sheet of paper with a folded corner, its text lines drawn when asked.
void Paper(QPainter &p, const QRectF &r, bool lines)
{
    // The top-right corner is cut off 3 units along each edge to show the fold.
    const qreal fold = 3;
    FillAndFrame(p,
                 Polygon({r.topLeft(),
                          {r.right() - fold, r.top()},
                          {r.right(), r.top() + fold},
                          r.bottomRight(),
                          r.bottomLeft()}),
                 Qt::white, PaperEdge);
    if (!lines)
        return;
    p.setPen(QPen(QColor(120, 140, 180), 1));
    // Text lines run every 2 units, starting 4 below the top and stopping more than 1 above the
    // bottom, inset 2 from each side. For the first Copy sheet (top 1.5, bottom 11.5) that gives
    // lines at 5.5, 7.5 and 9.5.
    for (qreal y = r.top() + 4; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void ArrowLeft(QPainter &p, qreal tipX)
{
    // A triangle with its tip at tipX, y 8, and its base 6 units to the right, spanning y 2.5 to
    // 13.5.
    FillAndFrame(p, Polygon({{tipX, 8}, {tipX + 6, 2.5}, {tipX + 6, 13.5}}), ArrowFill, ArrowEdge);
}

void ArrowRight(QPainter &p, qreal tipX)
{
    // The mirror image of ArrowLeft: the base lies 6 units left of the tip.
    FillAndFrame(p, Polygon({{tipX, 8}, {tipX - 6, 2.5}, {tipX - 6, 13.5}}), ArrowFill, ArrowEdge);
}

void Bar(QPainter &p, qreal x)
{
    // A bar 2 units wide with the same height as the arrows, so it lines up beside them on
    // FirstPage and LastPage.
    FillAndFrame(p, Polygon({{x, 2.5}, {x + 2, 2.5}, {x + 2, 13.5}, {x, 13.5}}), ArrowFill,
                 ArrowEdge);
}

void Folder(QPainter &p)
{
    const QColor edge(150, 105, 20);
    // The back of the folder with its tab comes first; the lighter front flap is drawn over it,
    // slanting out to the right.
    FillAndFrame(p, Polygon({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}}),
                 QColor(225, 180, 60), edge);
    FillAndFrame(p, Polygon({{1.5, 13.5}, {4, 7.5}, {15.5, 7.5}, {13.5, 13.5}}),
                 QColor(250, 215, 100), edge);
}

void Cross(QPainter &p, const QPointF &centre, qreal half, const QColor &color)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Two diagonals of length half to each side of the centre, crossing there.
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void Disk(QPainter &p)
{
    FillAndFrame(p, Polygon({{1.5, 1.5}, {13, 1.5}, {14.5, 3}, {14.5, 14.5}, {1.5, 14.5}}),
                 QColor(40, 80, 170), QColor(20, 40, 100));
    FillAndFrame(p, Polygon({{4, 1.5}, {12, 1.5}, {12, 6.5}, {4, 6.5}}), QColor(200, 205, 215),
                 QColor(20, 40, 100));
    // The shutter slot inside the label area at the top of the disk.
    p.fillRect(QRectF(9, 2.5, 2, 3), QColor(20, 40, 100));
    FillAndFrame(p, Polygon({{3.5, 9}, {12.5, 9}, {12.5, 14.5}, {3.5, 14.5}}), Qt::white,
                 QColor(20, 40, 100));
}

void Printer(QPainter &p)
{
    Paper(p, QRectF(4.5, 1.5, 7, 6), false);
    FillAndFrame(p, Polygon({{1.5, 6.5}, {14.5, 6.5}, {14.5, 12.5}, {1.5, 12.5}}),
                 QColor(170, 175, 185), Ink);
    FillAndFrame(p, Polygon({{4.5, 10.5}, {11.5, 10.5}, {11.5, 14.5}, {4.5, 14.5}}), Qt::white,
                 PaperEdge);
    p.fillRect(QRectF(12, 8, 1.5, 1.5), QColor(30, 180, 60));
}

void Magnifier(QPainter &p, const QPointF &centre, qreal radius)
{
    // The handle starts about one radius out from the centre on the lower-right diagonal. It is
    // drawn before the lens, so the lens's edge covers the handle's rounded end.
    const QPointF handleStart = centre + QPointF(radius * 0.72, radius * 0.72);
    p.setPen(QPen(QColor(110, 70, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart, QPointF(14.5, 14.5));
    p.setPen(QPen(Ink, 1.2));
    // A fill with alpha 230 lets the paper lines behind the lens show faintly.
    p.setBrush(QColor(170, 215, 245, 230));
    p.drawEllipse(centre, radius, radius);
}

void Binoculars(QPainter &p)
{
    const QColor body(50, 55, 65);
    FillAndFrame(p, Polygon({{2, 4}, {6.5, 4}, {6.5, 10}, {2, 10}}), body, Ink);
    FillAndFrame(p, Polygon({{9.5, 4}, {14, 4}, {14, 10}, {9.5, 10}}), body, Ink);
    // The bridge joining the two bodies.
    p.fillRect(QRectF(6.5, 5.5, 3, 2.5), body);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(60, 140, 220));
    p.drawEllipse(QPointF(4.25, 11.5), 3, 3);
    p.drawEllipse(QPointF(11.75, 11.5), 3, 3);
}

void Pencil(QPainter &p)
{
    const QPainterPath shaft = Polygon({{4, 14}, {2, 14}, {2, 12}, {11, 3}, {13, 5}});
    FillAndFrame(p, shaft, QColor(245, 190, 40), QColor(130, 90, 10));
    FillAndFrame(p, Polygon({{11, 3}, {12.5, 1.5}, {14.5, 3.5}, {13, 5}}), QColor(230, 110, 130),
                 QColor(130, 50, 60));
    // The dark writing tip at the lower-left end of the shaft.
    FillAndFrame(p, Polygon({{2, 12}, {4, 14}, {1.5, 14.5}}), Ink, Ink);
}

void Circle(QPainter &p, const QColor &fill, const QColor &edge)
{
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
}

void InfoMark(QPainter &p)
{
    Circle(p, QColor(30, 100, 200), QColor(10, 50, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.8), 1.3, 1.3);
    // The dot and stem of the i, painted white with no outline over the blue circle.
    p.drawRect(QRectF(6.9, 7, 2.2, 5.5));
}

void QuestionMark(QPainter &p)
{
    Circle(p, QColor(30, 150, 70), QColor(10, 80, 30));
    QPainterPath hook;
    hook.moveTo(5.6, 6);
    // The hook of the question mark is two cubic curves, stroked only; the dot below is filled
    // separately.
    hook.cubicTo(5.6, 3, 10.4, 3, 10.4, 6);
    hook.cubicTo(10.4, 7.8, 8, 7.8, 8, 9.8);
    p.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.3), 1.2, 1.2);
}

void Draw(QPainter &p, ToolGlyph kind)
{
    switch (kind) {
    case ToolGlyph::FirstPage:
        Bar(p, 2.5);
        ArrowLeft(p, 5.5);
        ArrowLeft(p, 9.5);
        break;
    case ToolGlyph::PreviousPage:
        ArrowLeft(p, 4.5);
        break;
    case ToolGlyph::NextPage:
        ArrowRight(p, 11.5);
        break;
    case ToolGlyph::LastPage:
        ArrowRight(p, 6.5);
        ArrowRight(p, 10.5);
        Bar(p, 11.5);
        break;
    case ToolGlyph::Open:
        Folder(p);
        break;
    case ToolGlyph::Close:
        Paper(p, QRectF(2.5, 1.5, 10, 13), true);
        Cross(p, QPointF(10.5, 10.5), 3, QColor(210, 30, 30));
        break;
    case ToolGlyph::Export:
        Disk(p);
        break;
    case ToolGlyph::Copy:
        Paper(p, QRectF(1.5, 1.5, 8, 10), true);
        Paper(p, QRectF(6.5, 4.5, 8, 10), true);
        break;
    case ToolGlyph::Print:
        Printer(p);
        break;
    case ToolGlyph::Zoom:
        Paper(p, QRectF(1.5, 1.5, 9, 12), true);
        Magnifier(p, QPointF(9.5, 9), 3.5);
        break;
    case ToolGlyph::Edge:
        Paper(p, QRectF(1.5, 1.5, 13, 13), false);
        p.setPen(QPen(QColor(210, 40, 40), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4, 4, 8, 8));
        break;
    case ToolGlyph::Info:
        InfoMark(p);
        break;
    case ToolGlyph::Find:
        Binoculars(p);
        break;
    case ToolGlyph::Edit:
        Pencil(p);
        break;
    case ToolGlyph::Help:
        QuestionMark(p);
        break;
    }
}

QImage Blank()
{
    // ARGB32 filled with transparency, so every pixel left unpainted stays see-through.
    QImage image(ToolGlyphSize, ToolGlyphSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Every colour channel moved by amount, alpha kept.
QImage Shifted(const QImage &picture, int amount)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        // Each row of an ARGB32 image is an array of 32-bit QRgb values, one per pixel.
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb c = line[x];
            // Each channel is clamped to 0..255: a channel of 240 with +28 becomes 255, and a
            // channel of 20 with -28 becomes 0.
            auto move = [amount](int v) { return std::clamp(v + amount, 0, 255); };
            line[x] = qRgba(move(qRed(c)), move(qGreen(c)), move(qBlue(c)), qAlpha(c));
        }
    }
    return result;
}

// The picture's dark, solid pixels in one colour; light and see-through ones vanish.
QImage Silhouette(const QImage &picture, const QColor &color)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = source.pixel(x, y);
            // A pixel is kept only if it is at least half opaque and its grey value is below 192.
            // White paper (grey 255) vanishes, while ink (40,40,40) stays.
            if (qAlpha(c) >= 128 && qGray(c) < 192)
                result.setPixel(x, y, color.rgba());
        }
    return result;
}

} // namespace

QImage ToolGlyphPicture(ToolGlyph kind)
{
    QImage image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, kind);
    return image;
}

QImage DisabledPicture(const QImage &picture)
{
    QImage result(picture.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The white silhouette, offset by one pixel down and right, is drawn first, and the grey one
    // is drawn over it, which gives the etched look.
    painter.drawImage(1, 1, Silhouette(picture, Qt::white));
    painter.drawImage(0, 0, Silhouette(picture, QColor(128, 128, 128)));
    return result;
}

QImage HotPicture(const QImage &picture)
{
    // Hot is the picture lightened by 28 per channel; Down darkens it by the same amount.
    return Shifted(picture, 28);
}

QImage DownPicture(const QImage &picture)
{
    return Shifted(picture, -28);
}

QPixmap GlyphStrip(const QImage &picture)
{
    const int w = picture.width();
    // The strip is four pictures wide, with the states at x = 0, w, 2w and 3w.
    QImage strip(w * 4, picture.height(), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    const QImage states[] = {picture, DisabledPicture(picture), HotPicture(picture),
                             DownPicture(picture)};
    for (int i = 0; i < 4; ++i)
        painter.drawImage(i * w, 0, states[i]);
    // The painter is ended so that the strip is no longer being painted when it is turned into a
    // pixmap.
    painter.end();
    return QPixmap::fromImage(strip);
}

QPixmap ToolGlyphStrip(ToolGlyph kind)
{
    return GlyphStrip(ToolGlyphPicture(kind));
}
