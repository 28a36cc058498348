/*
 * Lays out, measures and draws the canvas's text in device units, then turns sizes back into
 * logical units by the absolute mapping scale. Each text call starts from DeviceFont, which caches
 * the Qt font, its metrics and the sink's face for the current font and scale. When the device is
 * a CanvasSink, lines go to the sink; underline and strike-out are drawn as filled bars, and a
 * clip is set by changing m_state.clip and calling ApplyClip, then put back. Otherwise text goes
 * through the painter inside save/restore. Line wrapping, tab stops and alignment share one width
 * function (Advance), so the measured layout matches what the sink draws.
 */
#include "platform/canvas.h"
#include "platform/canvas_private.h"
#include "platform/canvas_sink.h"
#include "platform/font_notices.h"
#include "platform/rounding.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {
// Tab stops are this many average character widths apart.
constexpr int TabColumns = 8;

// "&x" marks a mnemonic and "&&" is a literal ampersand.
QString StripPrefixes(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    // "&F" keeps F and "&&" keeps one ampersand, because the second character of a pair is
    // appended as it stands. A lone trailing '&' is dropped, so "A&&B&" gives "A&B".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.append(text[i]);
    }
    return out;
}

int TabWidth(const QFontMetrics &fm)
{
    // The floor of 1 keeps the divisions in the tab stop arithmetic from dividing by zero when the
    // font reports no average width.
    return std::max(1, TabColumns * fm.averageCharWidth());
}

// Widths of texts in one font, in device units.
using Measure = std::function<int(const QString &)>;

// Width of one line; with expanded tabs each tab moves to the next stop.
int LineWidth(const QFontMetrics &fm, const Measure &advance, const QString &line, bool expandTabs)
{
    if (!expandTabs || !line.contains(u'\t'))
        return advance(line);
    const int tab = TabWidth(fm);
    int x = 0;
    const QStringList parts = line.split(u'\t');
    // Each tab moves x to the next multiple of the tab width, strictly forward. With a tab of 64,
    // "ab" 20 wide and "c" 10 wide, x goes 20, 64, 74; a part ending exactly at 64 jumps to 128.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        x += advance(parts[i]);
        if (i + 1 < parts.size())
            x = (x / tab + 1) * tab;
    }
    return x;
}

QStringList SplitParagraphs(const QString &text, bool singleLine)
{
    // A single line drops CR and LF outright instead of turning them into breaks.
    if (singleLine) {
        QString joined = text;
        joined.remove(u'\r');
        joined.remove(u'\n');
        return {joined};
    }
    QString normalized = text;
    // CRLF is folded first so that it is not counted as two breaks; a trailing break yields a
    // final empty paragraph, which becomes an empty line.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    return normalized.split(u'\n');
}

// Breaks at blanks so that lines fit the width; a word longer than the
// width stays whole on its own line. Blanks at a break are dropped. Widths
// add up piece by piece (advances without kerning), so long paragraphs are
// measured in linear time; a piece with a tab is measured in its line.
QStringList WrapParagraph(const QFontMetrics &fm, const Measure &advance, const QString &para,
                          int width, bool expandTabs)
{
    QStringList lines;
    QString line;
    int lineWidth = 0;
    bool lineHasWord = false;
    // The running width is reused for plain pieces; a piece with a tab depends on where it starts,
    // so the whole line is measured again.
    auto widthWith = [&](const QString &piece) {
        if (expandTabs && piece.contains(u'\t'))
            return LineWidth(fm, advance, line + piece, true);
        return lineWidth + advance(piece);
    };
    qsizetype i = 0;
    const qsizetype n = para.size();
    while (i < n) {
        const qsizetype spaceStart = i;
        while (i < n && para[i] == u' ')
            ++i;
        const qsizetype wordStart = i;
        while (i < n && para[i] != u' ')
            ++i;
        const QString spaces = para.mid(spaceStart, wordStart - spaceStart);
        const QString word = para.mid(wordStart, i - wordStart);
        const int candidate = widthWith(spaces + word);
        // Only trailing blanks give an empty word. They are kept if they still fit, and the loop
        // ends there.
        if (word.isEmpty()) {
            if (candidate <= width)
                line += spaces;
            break;
        }
        // The first word of a line is always taken, even if it is wider than the width. Example:
        // width 100, "aa" 60, a blank 10, "bb" 50 gives 60 and then a candidate of 120, so "bb"
        // starts a new line and the blank is dropped.
        if (!lineHasWord || candidate <= width) {
            line += spaces + word;
            lineWidth = candidate;
            lineHasWord = true;
        } else {
            lines.append(line);
            line = word;
            lineWidth = LineWidth(fm, advance, word, expandTabs);
        }
    }
    // The last line is always appended, so an empty paragraph still yields one empty line.
    lines.append(line);
    return lines;
}
} // namespace

const Canvas::FontCache &Canvas::DeviceFont() const
{
    const CanvasFont &font = m_state.font;
    const int logical = font.Height();
    // A nonzero logical height never rounds to 0, which would mean the default size; it becomes -1
    // or 1, keeping its sign.
    int deviceHeight = RoundHalfEven(logical * std::abs(ScaleY()));
    if (logical != 0 && deviceHeight == 0)
        deviceHeight = logical < 0 ? -1 : 1;
    // A cache hit needs both the same device height and an equal CanvasFont; any other change
    // rebuilds the Qt font, metrics and sink face.
    if (m_fontCache && m_fontCache->deviceHeight == deviceHeight && m_fontCache->font == font)
        return *m_fontCache;
    QFont qfont = font.ToQFont(deviceHeight);
    NoteResolvedFont(font.Name(), qfont);
    // Metrics are taken for the device when there is one, so they match its resolution.
    QFontMetrics metrics = m_device ? QFontMetrics(qfont, m_device) : QFontMetrics(qfont);
    const int sinkFace = m_sink != nullptr ? m_sink->FaceOf(qfont) : -1;
    m_fontCache = std::make_unique<FontCache>(FontCache{
        font, deviceHeight, qfont, metrics, metrics.ascent(), metrics.height(), sinkFace});
    return *m_fontCache;
}

int Canvas::Advance(const FontCache &fc, const QString &text) const
{
    // The sink's advance is used when it has a face and can measure the text; a result of -1 falls
    // back to the Qt metrics.
    if (fc.sinkFace >= 0) {
        const int advance = m_sink->TextAdvance(fc.sinkFace, text);
        if (advance >= 0)
            return advance;
    }
    return fc.metrics.horizontalAdvance(text);
}

// Text through the sink, with the lines that underline and strike it out.
void Canvas::SinkTextLine(const FontCache &fc, const QTransform &placement, QPoint origin,
                          const QString &text)
{
    // Empty text draws nothing. Text the sink has no face for is reported through Unsupported
    // rather than drawn.
    if (fc.sinkFace < 0 || text.isEmpty()) {
        if (!text.isEmpty())
            m_sink->Unsupported();
        return;
    }
    const QColor color = ToQColor(m_state.font.Color());
    m_sink->DrawText(fc.sinkFace, placement, origin, text, color);
    const unsigned styles = m_state.font.Style();
    if (!(styles & (fsUnderline | fsStrikeOut)))
        return;
    const int width = Advance(fc, text);
    const int thickness = std::max(1, fc.metrics.lineWidth());
    // Each rule is a rectangle centred on its offset from the baseline, at least one pixel thick
    // and as wide as the text. It is mapped by the placement, so it turns with rotated text.
    auto rule = [&](int offset) {
        QPainterPath path;
        path.addRect(QRectF(origin.x(), origin.y() + offset - thickness / 2.0, width, thickness));
        m_sink->FillPath(placement.map(path), color);
    };
    if (styles & fsUnderline)
        rule(fc.metrics.underlinePos());
    // The strike-out position is measured upwards from the baseline, while y grows downwards,
    // hence the negation.
    if (styles & fsStrikeOut)
        rule(-fc.metrics.strikeOutPos());
}

void Canvas::FillTextBackground(const QRect &cell)
{
    if (m_state.bkMode == OPAQUE)
        FillSolid(cell, ToQColor(m_state.bkColor));
}

void Canvas::DrawTextLine(const QString &line, int x, int y, unsigned format)
{
    const FontCache &fc = DeviceFont();
    // Callers pass the top of the line cell; text is drawn from its baseline.
    const int baseline = y + fc.ascent;
    if (m_sink != nullptr) {
        if (!(format & DT_EXPANDTABS) || !line.contains(u'\t')) {
            SinkTextLine(fc, QTransform(), QPoint(x, baseline), line);
            return;
        }
        const int tab = TabWidth(fc.metrics);
        int offset = 0;
        const QStringList parts = line.split(u'\t');
        // The same tab stop arithmetic as LineWidth, so each part lands where the layout measured
        // it.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            SinkTextLine(fc, QTransform(), QPoint(x + offset, baseline), parts[i]);
            offset += Advance(fc, parts[i]);
            if (i + 1 < parts.size())
                offset = (offset / tab + 1) * tab;
        }
        return;
    }
    QPainter &p = Painter();
    p.setFont(fc.qfont);
    p.setPen(ToQColor(m_state.font.Color()));
    if (!(format & DT_EXPANDTABS) || !line.contains(u'\t')) {
        p.drawText(x, baseline, line);
        return;
    }
    const int tab = TabWidth(fc.metrics);
    int offset = 0;
    const QStringList parts = line.split(u'\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        p.drawText(x + offset, baseline, parts[i]);
        offset += fc.metrics.horizontalAdvance(parts[i]);
        if (i + 1 < parts.size())
            offset = (offset / tab + 1) * tab;
    }
}

int Canvas::DrawText(const QString &text, TRect &rect, unsigned format)
{
    const FontCache &fc = DeviceFont();
    // The layout is worked out in device units, and lines wrap to the rectangle's device width.
    const QFontMetrics fm = fc.metrics;
    const bool singleLine = format & DT_SINGLELINE;
    const bool expandTabs = format & DT_EXPANDTABS;
    const QString shown = (format & DT_NOPREFIX) ? text : StripPrefixes(text);
    const TRect d = ToDevice(rect);
    const Measure advance = [&](const QString &piece) { return Advance(fc, piece); };

    QStringList lines;
    if (!shown.isEmpty()) {
        for (const QString &para : SplitParagraphs(shown, singleLine)) {
            if ((format & DT_WORDBREAK) && !singleLine)
                lines.append(WrapParagraph(fm, advance, para, d.Width(), expandTabs));
            else
                lines.append(para);
        }
    }
    const int lineHeight = fc.height;
    const int height = static_cast<int>(lines.size()) * lineHeight;

    // DT_CALCRECT draws nothing. Empty text gives no lines, so the rectangle collapses to zero
    // width and height at its left and top.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, LineWidth(fm, advance, line, expandTabs));
        // Device sizes are divided by the absolute scale: three lines of 20 pixels at ScaleY 2
        // give a logical height of 30.
        const int logicalWidth = RoundHalfEven(widest / std::abs(ScaleX()));
        const int logicalHeight = RoundHalfEven(height / std::abs(ScaleY()));
        rect.Right = rect.Left + logicalWidth;
        rect.Bottom = rect.Top + logicalHeight;
        return logicalHeight;
    }
    if (lines.isEmpty())
        return 0;

    int y = d.Top;
    // The centring rounds down: top 0, bottom 100 and a line height of 20 give y 40.
    if (singleLine && (format & DT_VCENTER))
        y = (d.Top + d.Bottom - lineHeight) / 2;
    else if (singleLine && (format & DT_BOTTOM))
        y = d.Bottom - lineHeight;

    std::vector<int> widths;
    widths.reserve(static_cast<size_t>(lines.size()));
    for (const QString &line : lines)
        widths.push_back(LineWidth(fm, advance, line, expandTabs));
    // The clip of the text is that of the canvas cut to its rectangle; a
    // sink gets it only for text that leaves the rectangle, as a new clip
    // costs it a new graphics state.
    const bool inside = y >= d.Top && y + height <= d.Bottom &&
                        *std::max_element(widths.begin(), widths.end()) <= d.Width();
    // The max_element call above is not reached with no lines, because of the earlier return for
    // an empty list.
    const bool clipped = !(format & DT_NOCLIP) && (m_sink == nullptr || !inside);
    const std::optional<QRegion> canvasClip = m_state.clip;
    QPainter *p = nullptr;
    if (m_sink != nullptr) {
        if (clipped) {
            const QRegion textClip(d.ToQRect());
            // The text clip is the canvas clip cut to the rectangle, set through m_state and
            // undone after the loop.
            m_state.clip = canvasClip ? canvasClip->intersected(textClip) : textClip;
            ApplyClip();
        }
    } else {
        p = &Painter();
        // save/restore also undoes the font and pen that DrawTextLine sets on the painter.
        p->save();
        if (!(format & DT_NOCLIP))
            p->setClipRect(d.ToQRect(), Qt::IntersectClip);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const int w = widths[static_cast<size_t>(i)];
        int x = d.Left;
        // Centring splits the spare width and rounds down: a width of 100 and a line of 40 start
        // at Left + 30.
        if (format & DT_CENTER)
            x = d.Left + (d.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = d.Right - w;
        // The background covers only each line's own cell, not the whole rectangle.
        FillTextBackground(QRect(x, y, w, lineHeight));
        DrawTextLine(line, x, y, format);
        y += lineHeight;
    }
    if (p != nullptr) {
        p->restore();
    } else if (clipped) {
        m_state.clip = canvasClip;
        ApplyClip();
    }
    return RoundHalfEven(height / std::abs(ScaleY()));
}

// The reference point of ExtTextOut: the offset of the text cell from it
// by the alignment.
QPoint Canvas::AlignedCellOffset(const FontCache &fc, int width) const
{
    const unsigned align = m_state.textAlign;
    int dx = 0;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the full masks
    // must be tested first.
    if ((align & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (align & TA_RIGHT)
        dx = -width;
    int dy = 0;
    if ((align & TA_BASELINE) == TA_BASELINE)
        dy = -fc.ascent;
    else if (align & TA_BOTTOM)
        dy = -fc.height;
    // The offset from the reference point to the top-left of the text cell, in device units.
    return {dx, dy};
}

void Canvas::SinkExtTextOut(int x, int y, unsigned options, const TRect *rect, const QString &text)
{
    const FontCache &fc = DeviceFont();
    const std::optional<QRegion> canvasClip = m_state.clip;
    if (rect != nullptr) {
        const QRect d = ToDevice(*rect).ToQRect();
        // The rectangle is filled before any clip is set, so the clip does not cut into the fill.
        if (options & ETO_OPAQUE)
            FillSolid(d, ToQColor(m_state.bkColor));
        if (options & ETO_CLIPPED) {
            m_state.clip = canvasClip ? canvasClip->intersected(QRegion(d)) : QRegion(d);
            ApplyClip();
        }
    }
    if (!text.isEmpty()) {
        const int w = Advance(fc, text);
        const int h = fc.height;
        const QPoint cell = AlignedCellOffset(fc, w);
        const QPoint at = LogicalToDevice(QPoint(x, y));
        // The placement moves to the device reference point, then rotates by the negative
        // escapement in degrees. With y growing downwards, this turns the text counter-clockwise.
        QTransform placement = QTransform::fromTranslate(at.x(), at.y());
        if (m_state.font.Escapement() != 0)
            placement.rotate(-m_state.font.Escapement() / 10.0);
        // The background cell is a path mapped by the placement, so it rotates with the text.
        if (m_state.bkMode == OPAQUE) {
            QPainterPath background;
            background.addRect(QRectF(cell.x(), cell.y(), w, h));
            m_sink->FillPath(placement.map(background), ToQColor(m_state.bkColor));
        }
        SinkTextLine(fc, placement, QPoint(cell.x(), cell.y() + fc.ascent), text);
    }
    if (rect != nullptr && (options & ETO_CLIPPED)) {
        m_state.clip = canvasClip;
        ApplyClip();
    }
}

void Canvas::ExtTextOut(int x, int y, unsigned options, const TRect *rect, const QString &text)
{
    if (m_sink != nullptr) {
        SinkExtTextOut(x, y, options, rect, text);
        return;
    }
    const FontCache &fc = DeviceFont();
    const QFontMetrics fm = fc.metrics;
    QPainter &p = Painter();
    // One save/restore undoes the clip, the translation, the rotation, the font and the pen.
    p.save();
    if (rect != nullptr) {
        const QRect d = ToDevice(*rect).ToQRect();
        if (options & ETO_OPAQUE)
            p.fillRect(d, ToQColor(m_state.bkColor));
        if (options & ETO_CLIPPED)
            p.setClipRect(d, Qt::IntersectClip);
    }
    if (!text.isEmpty()) {
        // This path measures with the Qt metrics alone, since there is no sink to ask.
        const int w = fm.horizontalAdvance(text);
        const int h = fc.height;
        const QPoint cell = AlignedCellOffset(fc, w);
        const int dx = cell.x();
        const int dy = cell.y();
        p.translate(LogicalToDevice(QPoint(x, y)));
        if (m_state.font.Escapement() != 0)
            p.rotate(-m_state.font.Escapement() / 10.0);
        if (m_state.bkMode == OPAQUE)
            p.fillRect(QRect(dx, dy, w, h), ToQColor(m_state.bkColor));
        p.setFont(fc.qfont);
        p.setPen(ToQColor(m_state.font.Color()));
        p.drawText(dx, dy + fc.ascent, text);
    }
    p.restore();
}

void Canvas::TextOut(int x, int y, const QString &text)
{
    ExtTextOut(x, y, 0, nullptr, text);
}

void Canvas::TextRect(const TRect &rect, int x, int y, const QString &text)
{
    // The rectangle is always clipped to. It is filled with BkColor unless the brush is clear.
    const unsigned opaque = m_state.brush.Style == bsClear ? 0 : ETO_OPAQUE;
    ExtTextOut(x, y, ETO_CLIPPED | opaque, &rect, text);
}

QSize Canvas::TextExtent(const QString &text)
{
    const FontCache &fc = DeviceFont();
    const int w = Advance(fc, text);
    const int h = fc.height;
    // The advance and cell height are turned back into logical units: 50 pixels at ScaleX 2 give
    // 25.
    return QSize(RoundHalfEven(w / std::abs(ScaleX())), RoundHalfEven(h / std::abs(ScaleY())));
}
