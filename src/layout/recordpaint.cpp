/*
 * Paints the parts of stored object records onto a Canvas: background and frame, text, shapes,
 * check boxes and pictures, each from its part and a rectangle. PaintBackgroundAndFrame also
 * returns the rectangle shrunk by the pen width on the framed sides. PaintText sets the canvas
 * font from the part and sends horizontal text through DrawText and rotated text through
 * ExtTextOut at a point from RotatedTextOrigin. Stored pen widths, indents and font sizes are
 * bounded first, so a broken record draws little rather than costing much.
 */
#include "layout/recordpaint.h"

#include "expr/function_library.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/rounding.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int FrameAll = 15;
constexpr int FrameLeft = 1;
constexpr int FrameRight = 2;
constexpr int FrameTop = 4;
constexpr int FrameBottom = 8;
// Stored values beyond these draw nothing sensible and would only make a
// broken file expensive: no frame line is wider, no font larger.
constexpr int MaxPenWidth = 1000;
constexpr int MaxFontPoints = 1638;

int SanePenWidth(int w)
{
    return std::clamp(w, 0, MaxPenWidth);
}

bool DashedStyle(int penStyle)
{
    return penStyle >= psDash && penStyle <= psDashDotDot;
}

void DrawLine(Canvas &c, int x1, int y1, int x2, int y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

void DrawFrameLines(Canvas &c, const CommonPart &part, const TRect &r)
{
    // The pen starts at width 1: the per-side path draws w single-pixel lines, and only the
    // all-sides path widens the pen.
    int w = SanePenWidth(part.PenWidth);
    c.SetPen({part.LineColor, 1, part.PenStyle, pmCopy});
    c.SetBrush({Colors::White, bsClear});
    // A full solid frame is one rectangle whose pen is capped at half the smaller side and offset
    // by half the pen, so the outer edge stays on the rectangle; a 10x6 rectangle with width 4
    // gets pen 3.
    if (part.Frame == FrameAll && !DashedStyle(part.PenStyle)) {
        w = std::min({r.Width() / 2, r.Height() / 2, w});
        c.Pen().Width = w;
        const int x = r.Left + w / 2;
        const int y = r.Top + w / 2;
        c.Rectangle(x, y, x + r.Width() + 1 - w, y + r.Height() + 1 - w);
        return;
    }
    // Otherwise, and for every dashed style, each side is w lines stepping inward from its edge,
    // never more than the rectangle is wide or high; right and bottom start one pixel inside Right
    // and Bottom.
    if (part.Frame & FrameLeft)
        for (int k = 0; k < std::min(w, r.Width()); ++k)
            DrawLine(c, r.Left + k, r.Top, r.Left + k, r.Bottom);
    if (part.Frame & FrameRight)
        for (int k = 0; k < std::min(w, r.Width()); ++k)
            DrawLine(c, r.Right - 1 - k, r.Top, r.Right - 1 - k, r.Bottom);
    if (part.Frame & FrameTop)
        for (int k = 0; k < std::min(w, r.Height()); ++k)
            DrawLine(c, r.Left, r.Top + k, r.Right, r.Top + k);
    if (part.Frame & FrameBottom)
        for (int k = 0; k < std::min(w, r.Height()); ++k)
            DrawLine(c, r.Left, r.Bottom - 1 - k, r.Right, r.Bottom - 1 - k);
}

float Radians(int degrees)
{
    return static_cast<float>(degrees * 3.14 / 180.0);
}
} // namespace

TRect PaintBackgroundAndFrame(Canvas &canvas, const CommonPart &part, const TRect &rect)
{
    if (part.BackgroundColor != NoColorValue)
        canvas.FillRect(rect, {part.BackgroundColor, bsSolid});
    // The inner rectangle uses the stored width, not the clamped one, on framed sides only:
    // (0,0,100,50) with Frame 5 (left and top) and width 2 gives (2,2,100,50). A width of 0 or
    // less returns the rectangle unchanged.
    const int w = part.PenWidth;
    if (part.Frame > 0 && w > 0)
        DrawFrameLines(canvas, part, rect);
    if (w <= 0)
        return rect;
    return {rect.Left + (part.Frame & FrameLeft ? w : 0),
            rect.Top + (part.Frame & FrameTop ? w : 0),
            rect.Right - (part.Frame & FrameRight ? w : 0),
            rect.Bottom - (part.Frame & FrameBottom ? w : 0)};
}

QString TextToShow(const QString &stored)
{
    return stored.contains(expr::PageCountPlaceholder) ? QStringLiteral("...") : stored;
}

QPoint RotatedTextOrigin(const TRect &rect, int angle, int align, int s)
{
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const int cx = (L + R) / 2, cy = (T + B) / 2, half = (R - L) / 2;
    const int A = angle;
    // The angle must be in 0..359, as PaintText ensures. k is the 45-degree sector, 1 for 1-45 up
    // to 8 for 316-359, and 0 for 0, which takes the default branches like 8. Every cosine divided
    // by below is of an angle of at most 45 degrees.
    const int k = (A + 44) / 45;
    int alphaDeg;
    int betaDeg;
    if (A <= 90)
        alphaDeg = A, betaDeg = 90 - A;
    else if (A <= 180)
        alphaDeg = 180 - A, betaDeg = A - 90;
    else if (A <= 270)
        alphaDeg = A - 180, betaDeg = 270 - A;
    else
        alphaDeg = 360 - A, betaDeg = A - 270;
    const float alpha = Radians(alphaDeg);
    const float beta = Radians(betaDeg);
    const float sa = std::sin(alpha), ca = std::cos(alpha), ta = std::tan(alpha);
    const float sb = std::sin(beta), cb = std::cos(beta);
    // r0 is half/tan alpha (half itself at 0 degrees, avoiding a division by zero) and hh is
    // half·tan alpha; the returns use r0 only in sectors 2, 3, 6 and 7, where alpha is 45 degrees
    // or more, and hh only in the others.
    const int r0 = alphaDeg == 0 ? half : RoundHalfEven(half / ta);
    const int hh = RoundHalfEven(ta * half);
    const float fs = static_cast<float>(s);
    const float halfS = fs / 2;

    float fi = 0;
    float fu = 0;
    if (align == 2) {
        fi = sa * fs / 2;
        fu = ca * fs / 2;
    } else {
        const bool right = align == 1;
        switch (k) {
        case 1:
        case 5:
            if (right) {
                fi = sa * fs;
                fu = (k == 1 ? sb * fs : ca * fs) - halfS / ca;
            } else {
                fi = 0;
                fu = halfS / ca;
            }
            break;
        case 2:
        case 6:
            if (right) {
                fi = halfS / cb;
                fu = 0;
            } else {
                fi = sa * fs - halfS / cb;
                fu = ca * fs;
            }
            break;
        case 3:
        case 7:
            if (right) {
                fi = cb * fs - halfS / cb;
                fu = sb * fs;
            } else {
                fi = halfS / cb;
                fu = 0;
            }
            break;
        default:
            if (right) {
                fi = 0;
                fu = halfS / ca;
            } else {
                fi = cb * fs;
                fu = sb * fs - halfS / ca;
            }
            break;
        }
    }
    const int I = RoundHalfEven(fi);
    const int u = RoundHalfEven(fu);

    // Centred at 90 degrees with s = 20, sine is about 1 and cosine about 0, so I = 10, u = 0 and
    // the point is (cx - 10, cy).
    if (align == 2) {
        if (A <= 90)
            return {cx - I, cy - u};
        if (A <= 180)
            return {cx - I, cy + u};
        if (A <= 270)
            return {cx + I, cy + u};
        return {cx + I, cy - u};
    }
    // Right alignment (1) puts the point on an edge or offset from the centre by r0, by sector;
    // each left-aligned point below lies on the edge opposite the right-aligned one of its sector.
    if (align == 1) {
        switch (k) {
        case 1:
            return {R - I, cy - hh - u};
        case 2:
            return {cx + r0 - I, T};
        case 3:
            return {cx - r0 - I, T + u};
        case 4:
            return {L, cy - hh + u};
        case 5:
            return {L + I, cy + hh + u};
        case 6:
            return {cx + I - r0, B};
        case 7:
            return {cx + r0 + I, B - u};
        default:
            return {R, cy + hh - u};
        }
    }
    switch (k) {
    case 1:
        return {L, cy + hh - u};
    case 2:
        return {cx - r0 - I, B - u};
    case 3:
        return {cx + r0 - I, B};
    case 4:
        return {R - I, cy + hh + u};
    case 5:
        return {R, cy - hh + u};
    case 6:
        return {cx + r0 + I, T + u};
    case 7:
        return {cx + I - r0, T};
    default:
        return {L + I, cy - hh - u};
    }
}

namespace {
void PaintHorizontalText(Canvas &c, const TextPart &part, const QString &text, TRect r)
{
    // The indent, clamped to ±1000, shrinks every side, top and bottom by 2 less, so indent 0
    // extends the rectangle 2 pixels up and 2 down.
    const int indent = std::clamp(part.TextIndent, -MaxPenWidth, MaxPenWidth);
    r = {r.Left + indent, r.Top + indent - 2, r.Right - indent, r.Bottom - indent + 2};
    unsigned format = DT_EXPANDTABS | DT_NOPREFIX;
    if (part.Align == 1)
        format |= DT_RIGHT;
    else if (part.Align == 2)
        format |= DT_CENTER;
    if (part.WordWrap) {
        format |= DT_WORDBREAK;
        // Wrapped text is measured at the rectangle's width; bottom (1) or centre (2) alignment
        // moves the top only when the text fits, so taller text starts at the top.
        TRect measure(0, 0, r.Width(), 0);
        c.DrawText(text, measure, format | DT_CALCRECT);
        const int h = measure.Height();
        if (h < r.Height()) {
            if (part.VertAlign == 1)
                r.Top = r.Bottom - h;
            else if (part.VertAlign == 2)
                r.Top = (r.Top + r.Bottom) / 2 - h / 2;
        }
    } else {
        format |= DT_SINGLELINE;
        if (part.VertAlign == 1)
            format |= DT_BOTTOM;
        else if (part.VertAlign == 2)
            format |= DT_VCENTER;
    }
    c.DrawText(text, r, format);
}

void PaintRotatedText(Canvas &c, const TextPart &part, const QString &text, TRect r)
{
    const int indent = std::clamp(part.TextIndent, -MaxPenWidth, MaxPenWidth);
    r = {r.Left + indent - 1, r.Top + indent, r.Right - indent + 1, r.Bottom - indent};
    const CanvasFont previous = c.Font();
    // Font and text alignment change only for this call and are restored after it; the origin uses
    // the height of "I" in the rotated font.
    c.SetFont(previous.Rotated(part.Angle * 10));
    const unsigned oldAlign = c.SetTextAlign(part.Align == 1   ? TA_RIGHT
                                             : part.Align == 2 ? TA_CENTER
                                                               : TA_LEFT);
    const int s = c.TextHeight(QStringLiteral("I"));
    const QPoint p = RotatedTextOrigin(r, part.Angle, part.Align, s);
    c.ExtTextOut(p.x(), p.y(), ETO_CLIPPED, &r, text);
    c.SetTextAlign(oldAlign);
    c.SetFont(previous);
}
} // namespace

void PaintText(Canvas &canvas, const TextPart &part, const TRect &rect, int fontPixelsPerInch)
{
    if (part.Text.isEmpty() || part.FontSize < -MaxFontPoints || part.FontSize > MaxFontPoints)
        return;
    const QString text = TextToShow(part.Text);
    const int oldMode = canvas.BkMode();
    canvas.SetBkMode(TRANSPARENT);
    CanvasFont font = canvas.Font();
    font.SetName(part.FontName);
    font.SetCharset(part.FontCharset);
    font.SetColor(part.ForegroundColor == NoColorValue ? Colors::WindowText : part.ForegroundColor);
    font.SetStyle(FontStylesFromRecordBits(part.FontStyle));
    font.SetEscapement(0);
    font.SetOrientation(0);
    // Points become canvas units at the given density, negated: 10 points at 96 ppi gives -13.
    font.SetHeight(-MulDiv(part.FontSize, fontPixelsPerInch, 72));
    canvas.SetFont(font);
    // Any stored angle is brought into 0..359, -90 becoming 270; only 0 takes the horizontal path.
    const int angle = ((part.Angle % 360) + 360) % 360;
    if (angle == 0) {
        PaintHorizontalText(canvas, part, text, rect);
    } else {
        TextPart turned = part;
        turned.Angle = angle;
        PaintRotatedText(canvas, turned, text, rect);
    }
    canvas.SetBkMode(oldMode);
}

void PaintShape(Canvas &canvas, const ShapePart &part, const TRect &rect)
{
    // The shape is inset by half the clamped pen width and keeps width - w + 1: Left 0, width 20,
    // w 4 spans X 2 to 19.
    const int w = SanePenWidth(part.PenWidth);
    const int X = rect.Left + w / 2;
    const int Y = rect.Top + w / 2;
    const int W = w == 0 ? rect.Width() : rect.Width() - w + 1;
    const int H = w == 0 ? rect.Height() : rect.Height() - w + 1;
    CanvasBrush brush;
    if (part.BrushStyle == bsClear)
        brush = {Colors::White, bsSolid};
    else if (part.FillColor == NoColorValue)
        brush = {Colors::White, bsClear};
    else
        brush = {part.FillColor, part.BrushStyle};
    canvas.SetBrush(brush);
    const bool noLine = part.LineColor == NoColorValue;
    canvas.SetPen({noLine ? Colors::Black : part.LineColor, w, noLine ? psClear : part.PenStyle,
                   part.PenMode});
    // 0 to 2 are closed shapes (the round corner a quarter of the smaller side), 3 to 6
    // horizontal, vertical and diagonal lines, 7 to 10 triangles pointing up, down, right and
    // left; other values draw nothing.
    switch (part.Shape) {
    case 0:
        canvas.Rectangle(X, Y, X + W, Y + H);
        break;
    case 1: {
        const int corner = std::min(W, H) / 4;
        canvas.RoundRect(X, Y, X + W, Y + H, corner, corner);
        break;
    }
    case 2:
        canvas.Ellipse(X, Y, X + W, Y + H);
        break;
    case 3:
        DrawLine(canvas, X, Y + H / 2, X + W - 1, Y + H / 2);
        break;
    case 4:
        DrawLine(canvas, X + W / 2, Y, X + W / 2, Y + H - 1);
        break;
    case 5:
        DrawLine(canvas, X, Y + H, X + W - 1, Y);
        break;
    case 6:
        DrawLine(canvas, X, Y, X + W - 1, Y + H - 1);
        break;
    case 7:
        canvas.Polygon(QPolygon({{X + W / 2, Y}, {X, Y + H - 1}, {X + W - 1, Y + H - 1}}));
        break;
    case 8:
        canvas.Polygon(QPolygon({{X + W / 2, Y + H - 1}, {X, Y}, {X + W - 1, Y}}));
        break;
    case 9:
        canvas.Polygon(QPolygon({{X + W - 1, Y + H / 2}, {X, Y}, {X, Y + H - 1}}));
        break;
    case 10:
        canvas.Polygon(QPolygon({{X, Y + H / 2}, {X + W - 1, Y}, {X + W - 1, Y + H - 1}}));
        break;
    default:
        break;
    }
}

int CheckBoxSide(int width, int height)
{
    // The side is 80% of the smaller dimension, rounded, then cut to a multiple of 13 when above
    // 13: height 30 gives 24, then 13; height 50 gives 40, then 39.
    int a = RoundHalfEven((width < height ? width : height) * 0.8);
    if (a > 13)
        a -= a % 13;
    return a;
}

void PaintCheckBox(Canvas &canvas, const CheckBoxPart &part, const TRect &rect)
{
    const int a = CheckBoxSide(rect.Width(), rect.Height());
    const int left = rect.Left + (rect.Width() - a) / 2;
    const int top = rect.Top + (rect.Height() - a) / 2;
    const TRect square(left, top, left + a, top + a);
    // An opaque box fills its square white first; a transparent one only sets the brush inside the
    // border, its box colour or clear when it has none.
    CanvasBrush brush{Colors::White, bsSolid};
    if (part.Transparent)
        brush = part.BoxColor == NoColorValue ? CanvasBrush{Colors::White, bsClear}
                                              : CanvasBrush{part.BoxColor, bsSolid};
    else
        canvas.FillRect(square, brush);
    canvas.SetBrush(brush);
    canvas.SetPen({Colors::Black, 1, psSolid, pmCopy});
    // b scales inset and tick to the side: a = 39 gives b = 3, the border 3 in and the tick area 9
    // in.
    const int b = RoundHalfEven(a / 13.0);
    const TRect box = square.Inflate(-b, -b);
    canvas.Rectangle(box);
    if (!part.Checked)
        return;
    const TRect t = box.Inflate(-2 * b, -2 * b);
    canvas.SetBrush({Colors::Black, bsSolid});
    canvas.Polygon(QPolygon({{t.Left, t.Top + 2 * b},
                             {t.Left, t.Top + 4 * b},
                             {t.Left + 2 * b, t.Bottom - b},
                             {t.Right - b, t.Top + 2 * b},
                             {t.Right - b, t.Top},
                             {t.Left + 2 * b, t.Bottom - 3 * b}}));
}

void PaintPicture(Canvas &canvas, const PicturePart &part, const TRect &rect)
{
    if (part.Bitmap.isNull())
        return;
    // Stretch without autosize scales the whole picture into the rectangle; otherwise it is
    // cropped from its top-left to the rectangle's size and drawn unscaled.
    if (part.Stretch && !part.Autosize) {
        Bitmap bitmap(part.Bitmap);
        bitmap.SetTransparent(part.Transparent);
        canvas.StretchDraw(rect, bitmap);
        return;
    }
    const int w = std::min(part.Bitmap.width(), std::max(rect.Width(), 0));
    const int h = std::min(part.Bitmap.height(), std::max(rect.Height(), 0));
    if (w <= 0 || h <= 0)
        return;
    Bitmap bitmap(part.Bitmap.copy(0, 0, w, h));
    bitmap.SetTransparent(part.Transparent);
    int x = rect.Left;
    int y = rect.Top;
    // Centring places the crop mid-rectangle: 40x20 in 60x60 lands at Left + 10, Top + 20.
    if (part.Center) {
        x = rect.Left + rect.Width() / 2 - w / 2;
        y = rect.Top + rect.Height() / 2 - h / 2;
    }
    canvas.Draw(x, y, bitmap);
}
