/*
 * Paints button faces in a classic raised style and provides three button widgets that use it.
 * DrawButtonFace takes a ButtonFace value that each widget fills from its own state, then draws
 * the outline (ClassicOutline, or PlainFace when that draws nothing), an optional banded shine, a
 * picture cut from a glyph strip, the fitted caption, a focus rectangle and a drop-down arrow.
 * TkzSoftButton is a QWidget that tracks press, hover and group latching itself; TkzPopupButton
 * adds a drop-down area and menu; TKZButton is a QPushButton painted the same way.
 * ReplaceDialogButtons swaps a dialog's plain push buttons for styled TKZButtons.
 */
#include "ui/kzbuttons.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace {

// Colours are read from the application palette at each paint, so a palette change shows on the
// next repaint.
QColor ShadowColor()
{
    return QApplication::palette().color(QPalette::Dark);
}
QColor HighlightColor()
{
    return QApplication::palette().color(QPalette::Light);
}
QColor FrameColor()
{
    return QApplication::palette().color(QPalette::Shadow);
}
QColor GrayTextColor()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}
QColor WindowTextColor()
{
    return QApplication::palette().color(QPalette::WindowText);
}
QColor ButtonFaceColor()
{
    return QApplication::palette().color(QPalette::Button);
}

// The outline of a face as a path: rectangle, rounded rectangle (corner c) or ellipse.
QPainterPath ShapePath(TkzBtnForm form, const QRectF &r, int corner)
{
    QPainterPath path;
    if (form == efEllipse)
        path.addEllipse(r);
    else if (form == efRoundRect)
        path.addRoundedRect(r, corner, corner);
    else
        path.addRect(r);
    return path;
}

// Pixel rectangle r as a path rectangle whose 1-pixel pen stays inside r.
QRectF PenRect(const QRect &r)
{
    // A 1-pixel pen is centred on the path, so moving each side half a pixel inwards keeps the
    // stroke inside r: QRect(0,0,10,10) becomes 0.5..9.5.
    return QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
}

void StrokeShape(QPainter &p, TkzBtnForm form, const QRect &r, int corner, const QColor &color)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 1));
    p.drawPath(ShapePath(form, PenRect(r), corner));
}

void FillShape(QPainter &p, TkzBtnForm form, const QRect &r, int corner, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The fill uses the unadjusted rectangle so it reaches the pixel edges under the stroke.
    p.drawPath(ShapePath(form, QRectF(r), corner));
}

// A raised edge of a rectangle: light top and left, dark bottom and right.
void RaisedEdge(QPainter &p, const QRect &r)
{
    p.setPen(HighlightColor());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(ShadowColor());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QRect Inner(const QRect &r)
{
    return r.adjusted(1, 1, -1, -1);
}
QRect Ring(const QRect &r)
{
    return r.adjusted(0, 0, -1, -1);
}

// The classic outline of the face; answers the region the shine fills, or
// an empty one when nothing was drawn.
QPainterPath ClassicOutline(QPainter &p, const ButtonFace &f, QRect &r, int c)
{
    const bool rect = f.EdgeForm == efRect;
    // How far the shine region sits inside r: one pixel, or two where a second ring was drawn
    // inside the first.
    int inset = 1;
    switch (f.State) {
    case FaceState::Up:
        // Flat up faces draw no outline; the empty path makes DrawButtonFace fall back to
        // PlainFace.
        if (f.Flat)
            return {};
        FillShape(p, f.EdgeForm, r, c, f.Color);
        if (rect) {
            // The light edge alone vanishes on a light dialog: a frame holds the face.
            StrokeShape(p, f.EdgeForm, r, c, ShadowColor());
            RaisedEdge(p, Inner(r));
            inset = 2;
        } else {
            StrokeShape(p, f.EdgeForm, r, c, ShadowColor());
            StrokeShape(p, f.EdgeForm, Ring(Inner(r)), c, HighlightColor());
        }
        break;
    case FaceState::Disabled:
        if (f.Flat)
            return {};
        if (!f.Transparent)
            FillShape(p, f.EdgeForm, r, c, f.Color);
        StrokeShape(p, f.EdgeForm, r, c, ShadowColor());
        if (!rect)
            StrokeShape(p, f.EdgeForm, Ring(Inner(r)), c, HighlightColor());
        break;
    case FaceState::Down:
        FillShape(p, f.EdgeForm, r, c, f.HiLightColor);
        StrokeShape(p, f.EdgeForm, r, c, FrameColor());
        if (!f.Flat) {
            StrokeShape(p, f.EdgeForm, Inner(r), c, ShadowColor());
            inset = 2;
        }
        break;
    case FaceState::Hot:
        FillShape(p, f.EdgeForm, r, c, f.HiLightColor);
        if (rect) {
            if (f.Flat) {
                RaisedEdge(p, Inner(r));
            } else {
                StrokeShape(p, f.EdgeForm, r, c, ShadowColor());
                RaisedEdge(p, Inner(r));
                inset = 2;
            }
        } else if (f.Flat) {
            StrokeShape(p, f.EdgeForm, r, c, ShadowColor());
            StrokeShape(p, f.EdgeForm, Ring(Inner(r)), c, HighlightColor());
        } else {
            StrokeShape(p, f.EdgeForm, r, c, FrameColor());
            StrokeShape(p, f.EdgeForm, Ring(Inner(r)), c, ShadowColor());
            StrokeShape(p, f.EdgeForm, Inner(r), c, HighlightColor());
        }
        break;
    }
    // Example: a 25x25 face at (0,0) with inset 2 gives a 21x21 shine region at (2,2).
    return ShapePath(f.EdgeForm, QRectF(r.adjusted(inset, inset, -inset, -inset)), c);
}

// A face that no outline drew: Flat in the Up or Disabled state.
void PlainFace(QPainter &p, const ButtonFace &f, const QRect &r, int c)
{
    // A transparent flat face paints nothing, leaving the parent visible.
    if (f.Transparent)
        return;
    FillShape(p, f.EdgeForm, r, c, f.Color);
    const QRect outline = f.EdgeForm == efEllipse ? Inner(r) : r;
    // With DrawFocus the outline is the shadow colour; otherwise it is stroked in the face colour
    // and blends into the fill. Ellipses are stroked one pixel inside.
    StrokeShape(p, f.EdgeForm, outline, c, f.DrawFocus ? ShadowColor() : f.Color);
}

void Shine(QPainter &p, const ButtonFace &f, const QPainterPath &region, const QRect &face)
{
    static constexpr int DownSteps[9] = {-42, -36, -30, -24, -18, -12, -6, 0, 6};
    static constexpr int UpSteps[9] = {36, 30, 24, 18, 12, 6, 0, -6, -12};
    // The shine builds on the face colour when up and on the highlight colour when hot or down.
    const QColor fill = f.State == FaceState::Up ? f.Color : f.HiLightColor;
    const int *steps = f.State == FaceState::Down ? DownSteps : UpSteps;
    const QRect box = region.boundingRect().toAlignedRect();
    const int H = box.height();
    // The region is split into nine horizontal bands: H=21 gives bands of 2 rows, and the last
    // band stretches to H+1 to take the remainder. Each earlier band overlaps the next by one row,
    // by three when hot, and bands whose step is 0 keep the fill beneath.
    const int band = H / 9;
    const int extra = f.State == FaceState::Hot ? 2 : 0;
    p.save();
    p.setClipPath(region);
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 9; ++k) {
        if (steps[k] == 0)
            continue;
        const int from = k * band;
        const int to = k == 8 ? H + 1 : (k + 1) * band + 1 + extra;
        p.setBrush(ShadeColor(fill, steps[k]));
        // Band rows count from the top of the face rectangle; the clip path keeps them inside the
        // region.
        p.drawRect(QRect(box.left(), face.top() + from, box.width(), to - from));
    }
    p.restore();
}

int PictureIndex(const ButtonFace &f)
{
    // Picture per state: 0 up, 1 disabled, 2 hot, 3 down, 4 focused up, each only when the strip
    // holds enough pictures, else 0; a three-picture strip shows picture 2 when down.
    const int n = f.NumGlyphs;
    switch (f.State) {
    case FaceState::Up:
        return f.Focused && n >= 5 ? 4 : 0;
    case FaceState::Disabled:
        return n >= 2 ? 1 : 0;
    case FaceState::Down:
        return n >= 4 ? 3 : (n == 3 ? 2 : 0);
    case FaceState::Hot:
        return n >= 3 ? 2 : 0;
    }
    return 0;
}

QPixmap PictureOf(const ButtonFace &f, int index)
{
    if (f.Glyph.isNull() || f.NumGlyphs < 1)
        return {};
    // The strip is cut into NumGlyphs equal widths: a 64x16 strip with 4 gives 16-pixel pieces,
    // index 3 starting at x 48.
    const int w = f.Glyph.width() / f.NumGlyphs;
    return f.Glyph.copy(w * index, 0, w, f.Glyph.height());
}

QPixmap Silhouette(const QPixmap &picture, const QColor &color)
{
    QPixmap result(picture.size());
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawPixmap(0, 0, picture);
    // SourceIn keeps the picture's alpha and replaces its colour, giving a one-colour shape.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(result.rect(), color);
    return result;
}

} // namespace

QColor ShadeColor(const QColor &color, int amount)
{
    // Each channel is shifted and clamped to 0..255. Lightening: 250 by 12 gives 255, 100 by 12
    // gives 112. Darkening also subtracts v/100: 200 by -12 gives 186, and any value up to 12
    // gives 0.
    auto channel = [amount](int v) {
        if (amount >= 0)
            return v >= 255 - amount ? 255 : v + amount;
        const int a = -amount;
        return v <= a ? 0 : std::max(0, v - a - v / 100);
    };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

int CaptionWidth(const QFontMetrics &metrics, const QString &caption)
{
    // "&Help" shows as "Help" with the H underlined: the ampersand takes no
    // room, and "&&" shows as one ampersand.
    if (!caption.contains(QLatin1Char('&')))
        return metrics.horizontalAdvance(caption);
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A trailing single "&" ends the loop with nothing added; for "&&" the index skips the
        // first and adds the second, and "&Help" becomes "Help".
        if (caption[i] == QLatin1Char('&') && ++i >= caption.size())
            break;
        shown += caption[i];
    }
    return metrics.horizontalAdvance(shown);
}

QString FittedCaption(const QString &caption, const QFontMetrics &metrics, int faceWidth,
                      int pictureWidth)
{
    // Example: an 80-pixel face without picture keeps a caption up to 55 pixels wide; a longer one
    // is cut until it plus "..." fits in 58 pixels, possibly down to "..." alone.
    if (CaptionWidth(metrics, caption) + pictureWidth + 6 <= faceWidth - 19)
        return caption;
    QString text = caption;
    const int limit = faceWidth - pictureWidth - 22;
    while (!text.isEmpty() && CaptionWidth(metrics, text + QStringLiteral("...")) > limit)
        text.chop(1);
    // A lone ampersand left at the end would underline the first dot.
    if (text.endsWith(QLatin1Char('&')) && !text.endsWith(QStringLiteral("&&")))
        text.chop(1);
    return text + QStringLiteral("...");
}

int GlyphCountOf(const QPixmap &glyph)
{
    // Only strips whose width is an exact multiple of their height count, as square pictures:
    // 64x16 gives 4, while six or more squares give 1. A zero return leaves NumGlyphs unchanged in
    // the setters.
    if (glyph.isNull() || glyph.height() == 0 || glyph.width() % glyph.height() != 0)
        return 0;
    const int count = glyph.width() / glyph.height();
    return count < 6 ? count : 1;
}

void DrawButtonFace(QPainter &p, const QWidget *Window, const ButtonFace &f)
{
    QRect r = f.Rect;
    const int w = r.width();
    const int h = r.height();
    // Corner radius 5 when the face exceeds 20 pixels in both directions, else 3.
    const int c = w > 20 && h > 20 ? 5 : 3;
    p.save();
    // Antialiasing only for curved forms so straight edges stay pixel-sharp; it is off again
    // before picture and text.
    p.setRenderHint(QPainter::Antialiasing, f.EdgeForm != efRect);

    const QPainterPath region = ClassicOutline(p, f, r, c);
    if (region.isEmpty())
        PlainFace(p, f, r, c);
    else if (f.Shadowed && f.State != FaceState::Disabled)
        Shine(p, f, region, r);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (f.State == FaceState::Down)
        r.translate(1, 1);

    QRect content = r;
    if (f.DrawArrow)
        content.setRight(content.right() - 13);
    const QFontMetrics metrics = Window ? Window->fontMetrics() : p.fontMetrics();
    const QPixmap picture = PictureOf(f, PictureIndex(f));
    const int pw = picture.isNull() ? 0 : picture.width();
    QString caption = f.Caption;
    int contentWidth = pw;
    if (!caption.isEmpty()) {
        caption = FittedCaption(caption, metrics, w, pw);
        // The block is caption plus gap plus picture, capped at w-19, and centred in the content
        // area.
        contentWidth = std::min(CaptionWidth(metrics, caption) + (pw ? pw + 6 : 0), w - 19);
    }
    const int left = content.left() + (content.width() - contentWidth) / 2;
    int pictureLeft = left;
    int captionLeft = left + (pw ? pw + 6 : 0);
    // With GlyphRight the caption starts the block and the picture ends it.
    if (f.GlyphRight && pw) {
        captionLeft = left;
        pictureLeft = left + contentWidth - pw;
    }
    if (!picture.isNull()) {
        const int top = content.top() + (content.height() - picture.height()) / 2;
        QPoint at(pictureLeft, top);
        // A one-picture strip has no disabled picture, so the style greys it.
        if (f.State == FaceState::Disabled && f.NumGlyphs == 1) {
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap disabled =
                QApplication::style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
            p.drawPixmap(at, disabled);
        } else if (f.HiLightMode == 3 && f.State == FaceState::Hot) {
            p.drawPixmap(at + QPoint(1, 1), Silhouette(picture, GrayTextColor()));
            p.drawPixmap(at - QPoint(1, 1), picture);
        } else {
            // The pressed shift is skipped in mode 3 and on faces under 20 pixels in both
            // directions.
            if (f.State == FaceState::Down && f.HiLightMode != 3 && !(w < 20 && h < 20))
                at += QPoint(1, 1);
            p.drawPixmap(at, picture);
        }
    }
    if (!caption.isEmpty()) {
        QRect textRect(captionLeft, content.top(), CaptionWidth(metrics, caption) + 1,
                       content.height());
        if (f.GlyphRight && f.State == FaceState::Down)
            textRect.translate(1, 0);
        const int flags =
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic;
        QColor color = Window ? Window->palette().color(QPalette::ButtonText) : WindowTextColor();
        const bool active = f.State == FaceState::Down || f.State == FaceState::Hot;
        // Disabled text gets a white copy one pixel down-right under the grey text.
        if (f.State == FaceState::Disabled) {
            p.setPen(Qt::white);
            p.drawText(textRect.translated(1, 1), flags, caption);
            color = GrayTextColor();
        } else if (active && f.HiLightMode == 1) {
            color = QApplication::palette().color(QPalette::Highlight);
            p.setPen(color);
            p.drawText(textRect.translated(-1, -1), flags, caption);
        } else if (active && f.HiLightMode == 2) {
            color = GrayTextColor();
            p.setPen(color);
            p.drawText(textRect, flags, caption);
            if (f.State == FaceState::Hot)
                textRect.translate(-2, -2);
        }
        // Focused text colour wins when FocusText is on; otherwise up faces use window text and
        // other states keep the colour chosen above.
        if (f.Focused && f.FocusText)
            color = f.FocusedTextColor;
        else if (f.State == FaceState::Up)
            color = WindowTextColor();
        p.setPen(color);
        p.drawText(textRect, flags, caption);
    }
    if (f.Focused && f.DrawFocus) {
        QRect focus = f.Rect.adjusted(3, 3, -3, -3);
        // The ellipse focus box is as wide as the content and as high as the ellipse at that
        // width, less 4: a 60x40 face with 40 pixels of content gives A 30, B 20,
        // sqrt(900-400)*20/30 rounding to 15, half height 11.
        if (f.EdgeForm == efEllipse) {
            const double A = f.Rect.width() / 2.0;
            const double B = f.Rect.height() / 2.0;
            const double t = contentWidth;
            const int cx = f.Rect.center().x();
            const int cy = f.Rect.center().y();
            const double inside = std::max(0.0, A * A - (t / 2) * (t / 2));
            const int halfHeight = int(std::lround(std::sqrt(inside) * B / A)) - 4;
            focus = QRect(QPoint(cx - contentWidth / 2 - 3, cy - halfHeight),
                          QPoint(cx + contentWidth / 2 + 3, cy + halfHeight));
        }
        if (f.State == FaceState::Down)
            focus.translate(1, 1);
        QPen pen(WindowTextColor(), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(focus.adjusted(0, 0, -1, -1));
    }
    if (f.DrawArrow) {
        // Disabled arrows never shift; otherwise ArrowOffset moves the small triangle right and
        // down, by one when pressed.
        const int o = f.State == FaceState::Disabled ? 0 : f.ArrowOffset;
        const int R = f.Rect.right() + 1;
        const int M = (f.Rect.top() + f.Rect.bottom() + 1) / 2 + o;
        const QPolygon triangle(
            {QPoint(R + o - 10, M - 1), QPoint(R + o - 6, M - 1), QPoint(R + o - 8, M + 1)});
        const QColor color = f.State == FaceState::Disabled
                                 ? ShadowColor()
                                 : QApplication::palette().color(QPalette::ButtonText);
        p.setPen(color);
        p.setBrush(color);
        p.drawPolygon(triangle);
    }
    p.restore();
}

// ---- TkzSoftButton ----

TkzSoftButton::TkzSoftButton(QWidget *parent) : QWidget(parent), FColor(ButtonFaceColor())
{
    // Mouse tracking and hover deliver move, enter and leave events without a button held.
    resize(25, 25);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

FaceState TkzSoftButton::CurrentFaceState() const
{
    // FState holds press and drag state, FDown the group latch; a pressed or latched state is
    // shown as Down even before the disabled check, and otherwise hover picks Hot.
    TkzButtonState state = FState;
    if (isEnabled() && FDown && state == bsUp)
        state = bsDown;
    if (state == bsDown || state == bsExclusive)
        return FaceState::Down;
    if (!isEnabled())
        return FaceState::Disabled;
    return FHot ? FaceState::Hot : FaceState::Up;
}

ButtonFace TkzSoftButton::BaseFace() const
{
    ButtonFace f;
    f.Glyph = FGlyph;
    f.Transparent = FTransparent;
    f.Shadowed = FShadowed;
    f.GlyphRight = FLayout == blGlyphRight;
    f.Flat = FFlat;
    f.HiLightMode = FHiLightMode;
    f.EdgeForm = FEdgeForm;
    f.State = CurrentFaceState();
    f.NumGlyphs = FNumGlyphs;
    f.FocusedTextColor = palette().color(QPalette::ButtonText);
    f.HiLightColor = FColor;
    // Face and highlight share FColor, so hot and down faces fill in the button colour.
    f.Color = FColor;
    f.Rect = rect();
    f.Caption = FCaption;
    return f;
}

void TkzSoftButton::PaintFace(QPainter &painter)
{
    DrawButtonFace(painter, this, BaseFace());
}

void TkzSoftButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintFace(painter);
}

bool TkzSoftButton::Inside(const QPoint &p) const
{
    // Used during a drag to decide whether moves and the release count as over the button.
    return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
}

void TkzSoftButton::UpdateHot(bool hot)
{
    if (FHot == hot)
        return;
    FHot = hot;
    update();
}

void TkzSoftButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // A latched button keeps its latched look; otherwise the face shows pressed until release.
    if (!FDown) {
        FState = bsDown;
        update();
    }
    // Routes later moves and the release to the drag handling.
    FDragging = true;
}

void TkzSoftButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!FDragging) {
        // Without a drag, moves only turn hover on; leaveEvent turns it off.
        if (!FHot && isEnabled())
            UpdateHot(rect().contains(event->position().toPoint()));
        return;
    }
    // While dragging, leaving the button shows it up (or latched) and returning shows it pressed.
    TkzButtonState state = FDown ? bsExclusive : bsUp;
    if (Inside(event->position().toPoint()))
        state = FDown ? bsExclusive : bsDown;
    if (state != FState) {
        FState = state;
        update();
    }
}

void TkzSoftButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !FDragging)
        return;
    FDragging = false;
    const bool inside = Inside(event->position().toPoint());
    // Group 0 behaves as a push button and returns to up; a grouped button toggles its latch when
    // released inside, and released outside restores the latched look.
    if (FGroupIndex == 0) {
        FState = bsUp;
        FHot = false;
        if (inside)
            update();
    } else if (inside) {
        SetDown(!FDown);
        if (FDown)
            update();
    } else {
        if (FDown)
            FState = bsExclusive;
        update();
    }
    if (inside)
        Click();
    // Hover is recomputed from the cursor, since enterEvent and leaveEvent ignore changes while
    // dragging.
    UpdateHot(isEnabled() && rect().contains(mapFromGlobal(QCursor::pos())));
}

void TkzSoftButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a latched button goes to OnDblClick; otherwise it counts as another press.
    if (FDown && OnDblClick)
        OnDblClick();
    else
        mousePressEvent(event);
}

void TkzSoftButton::enterEvent(QEnterEvent *)
{
    // No hover while another widget holds the mouse grab.
    if (isEnabled() && !FHot && !FDragging && !QWidget::mouseGrabber())
        UpdateHot(true);
}

void TkzSoftButton::leaveEvent(QEvent *)
{
    if (isEnabled() && FHot && !FDragging)
        UpdateHot(false);
}

void TkzSoftButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Enabling resets to up, disabling marks disabled; hover is restored from underMouse.
        FState = isEnabled() ? bsUp : bsDisabled;
        FHot = isEnabled() && underMouse();
        update();
    }
    QWidget::changeEvent(event);
}

bool TkzSoftButton::event(QEvent *event)
{
    // The mnemonic grabbed in SetCaption arrives here and clicks the button.
    if (event->type() == QEvent::Shortcut && isEnabled() && isVisible()) {
        Click();
        return true;
    }
    return QWidget::event(event);
}

void TkzSoftButton::Click()
{
    // OnClick runs before the clicked signal.
    if (OnClick)
        OnClick();
    emit clicked();
}

void TkzSoftButton::ApplyDown(bool value)
{
    FDown = value;
    if (value) {
        FState = bsExclusive;
        update();
        // Latching down tells the siblings so others in the same group release.
        NotifyGroup();
    } else {
        FState = bsUp;
        update();
    }
}

void TkzSoftButton::SetDown(bool value)
{
    // Group 0 can never latch; a latched button cannot be released when its group does not allow
    // all up.
    if (FGroupIndex == 0)
        value = false;
    if (value == FDown || (FDown && !FAllowAllUp))
        return;
    ApplyDown(value);
}

void TkzSoftButton::NotifyGroup()
{
    if (!parentWidget() || FGroupIndex == 0)
        return;
    // Only direct children of the same parent are scanned; GroupButtonDown filters by group index.
    for (auto *sibling : parentWidget()->findChildren<TkzSoftButton *>(Qt::FindDirectChildrenOnly))
        if (sibling != this)
            sibling->GroupButtonDown(this);
}

void TkzSoftButton::GroupButtonDown(TkzSoftButton *sender)
{
    if (sender->FGroupIndex != FGroupIndex)
        return;
    // A latched sibling releases when the sender is latched, keeping at most one latched per
    // group; AllowAllUp is copied so the whole group shares it.
    if (sender->FDown && FDown) {
        FDown = false;
        FState = bsUp;
        update();
    }
    FAllowAllUp = sender->FAllowAllUp;
}

void TkzSoftButton::SetGroupIndex(int value)
{
    if (FGroupIndex == value)
        return;
    FGroupIndex = value;
    NotifyGroup();
}

void TkzSoftButton::SetAllowAllUp(bool value)
{
    if (FAllowAllUp == value)
        return;
    FAllowAllUp = value;
    NotifyGroup();
}

void TkzSoftButton::SetGlyph(const QPixmap &value)
{
    FGlyph = value;
    if (const int count = GlyphCountOf(value))
        FNumGlyphs = count;
    update();
}

void TkzSoftButton::SetNumGlyphs(int value)
{
    // Clamped to 1..5, matching the indexes PictureIndex picks.
    FNumGlyphs = std::clamp(value, 1, 5);
    update();
}

void TkzSoftButton::SetLayout(TkzButtonLayout value)
{
    FLayout = value;
    update();
}

void TkzSoftButton::SetEdgeForm(TkzBtnForm value)
{
    FEdgeForm = value;
    update();
}

void TkzSoftButton::SetFlat(bool value)
{
    FFlat = value;
    update();
}

void TkzSoftButton::SetShadowed(bool value)
{
    FShadowed = value;
    update();
}

void TkzSoftButton::SetTransparent(bool value)
{
    FTransparent = value;
    // Opaque painting only when not transparent, since a transparent face leaves pixels unpainted.
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    update();
}

void TkzSoftButton::SetHiLightMode(int value)
{
    // Modes 0..3; no repaint, so it shows on the next paint.
    FHiLightMode = std::clamp(value, 0, 3);
}

void TkzSoftButton::SetCaption(const QString &value)
{
    FCaption = value;
    const QKeySequence mnemonic = QKeySequence::mnemonic(value);
    if (!mnemonic.isEmpty())
        grabShortcut(mnemonic);
    update();
}

void TkzSoftButton::SetColor(const QColor &value)
{
    FColor = value;
    update();
}

// ---- TkzPopupButton ----

TkzPopupButton::TkzPopupButton(QWidget *parent) : TkzSoftButton(parent)
{
}

void TkzPopupButton::SetDrawDropDown(bool value)
{
    FDrawDropDown = value;
    update();
}

void TkzPopupButton::SetSeparateDropDown(bool value)
{
    FSeparateDropDown = value;
    update();
}

bool TkzPopupButton::InArrowArea(const QPoint &p) const
{
    return p.x() >= width() - ArrowAreaWidth && p.x() < width() && p.y() >= 0 && p.y() < height();
}

void TkzPopupButton::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // With a separate drop-down, a press in the right strip starts a popup drag instead of a
    // normal press.
    if (event->button() == Qt::LeftButton && isEnabled() && FSeparateDropDown && FDrawDropDown &&
        p.x() > width() - ArrowAreaWidth) {
        FState = bsDropDown;
        update();
        FPopupDragging = true;
        return;
    }
    TkzSoftButton::mousePressEvent(event);
}

void TkzPopupButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!FPopupDragging) {
        TkzSoftButton::mouseMoveEvent(event);
        return;
    }
    const bool inArrow = InArrowArea(event->position().toPoint());
    const TkzButtonState state = inArrow ? bsDropDown : bsUp;
    // Moving into the strip marks hover; leaving it shows the face up.
    if (inArrow)
        FHot = true;
    if (state != FState) {
        FState = state;
        update();
    }
}

void TkzPopupButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!FPopupDragging) {
        TkzSoftButton::mouseReleaseEvent(event);
        return;
    }
    FPopupDragging = false;
    // Both drag flags are cleared so the base handlers see no drag; the menu opens only on a
    // release inside the strip.
    FDragging = false;
    FState = bsUp;
    FHot = false;
    if (InArrowArea(event->position().toPoint())) {
        update();
        Popup();
    }
}

void TkzPopupButton::Click()
{
    TkzSoftButton::Click();
    // Without a separate area every click opens the menu after the click handlers.
    if (!FSeparateDropDown)
        Popup();
}

void TkzPopupButton::Popup()
{
    bool handled = false;
    // OnPopup may set handled to suppress the menu.
    if (OnPopup)
        OnPopup(*this, handled);
    if (handled || !FDropDownComponent)
        return;
    // The menu opens one pixel below the bottom-left corner; geometry is in parent coordinates,
    // hence the parent's mapping.
    const QPoint at = parentWidget()
                          ? parentWidget()->mapToGlobal(geometry().bottomLeft() + QPoint(0, 1))
                          : mapToGlobal(QPoint(0, height()));
    FDropDownComponent->exec(at);
}

void TkzPopupButton::PaintFace(QPainter &painter)
{
    if (!FDrawDropDown) {
        TkzSoftButton::PaintFace(painter);
        return;
    }
    ButtonFace face = BaseFace();
    face.DrawArrow = true;
    // The whole face is drawn pressed with the arrow shifted, then its left part is redrawn up or
    // hot, clipped to width-12, so only the arrow part looks pressed.
    if (FState == bsDropDown) {
        ButtonFace pressed = face;
        pressed.State = FaceState::Down;
        pressed.ArrowOffset = 1;
        DrawButtonFace(painter, this, pressed);
        painter.save();
        painter.setClipRect(QRect(0, 0, width() - 12, height()));
        face.State = FHot ? FaceState::Hot : FaceState::Up;
        face.DrawArrow = false;
        DrawButtonFace(painter, this, face);
        painter.restore();
    } else {
        face.ArrowOffset = face.State == FaceState::Down ? 1 : 0;
        DrawButtonFace(painter, this, face);
    }
    // A dark and a light line separate the strip on enabled buttons that are hot or not flat.
    if (FSeparateDropDown && isEnabled() && (FHot || !Flat())) {
        const int x = width() - ArrowAreaWidth;
        painter.setPen(ShadowColor());
        painter.drawLine(x, 1, x, height() - 3);
        painter.setPen(HighlightColor());
        painter.drawLine(x + 1, 1, x + 1, height() - 3);
    }
}

// ---- TKZButton ----

TKZButton::TKZButton(QWidget *parent) : TKZButton(QString(), parent)
{
}

TKZButton::TKZButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent), FColor(ButtonFaceColor()), FHiLightColor(ButtonFaceColor())
{
    setAttribute(Qt::WA_Hover);
    // The mask is set now and again on each resize.
    UpdateClip();
}

void TKZButton::SetGlyph(const QPixmap &value)
{
    FGlyph = value;
    if (const int count = GlyphCountOf(value))
        FNumGlyphs = count;
    update();
}

void TKZButton::SetNumGlyphs(int value)
{
    FNumGlyphs = std::clamp(value, 1, 5);
    update();
}

void TKZButton::SetLeftText(bool value)
{
    FLeftText = value;
    update();
}

void TKZButton::SetColor(const QColor &value)
{
    FColor = value;
    update();
}

void TKZButton::SetHiLightColor(const QColor &value)
{
    FHiLightColor = value;
    // Repaints only when the colour shows, that is while hot.
    if (FHot)
        update();
}

void TKZButton::SetFocusedTextColor(const QColor &value)
{
    FFocusedTextColor = value;
    if (hasFocus())
        update();
}

void TKZButton::SetDoFocusText(bool value)
{
    FDoFocusText = value;
    if (hasFocus())
        update();
}

void TKZButton::SetDrawFocus(bool value)
{
    FDrawFocus = value;
    if (hasFocus())
        update();
}

void TKZButton::SetShadowed(bool value)
{
    FShadowed = value;
    update();
}

void TKZButton::SetFlat(bool value)
{
    FFlat = value;
    update();
}

void TKZButton::SetEdgeForm(TkzBtnForm value)
{
    FEdgeForm = value;
    UpdateClip();
    update();
}

void TKZButton::UpdateClip()
{
    // Rectangles clear the mask; other forms clip the widget to an ellipse or rounded rectangle
    // one pixel larger than rect().
    if (FEdgeForm == efRect) {
        clearMask();
        return;
    }
    const QRect r = rect();
    QRegion region;
    if (FEdgeForm == efEllipse) {
        region = QRegion(r.adjusted(0, 0, 1, 1), QRegion::Ellipse);
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(r.adjusted(0, 0, 1, 1)), 2.5, 2.5);
        region = QRegion(path.toFillPolygon().toPolygon());
    }
    setMask(region);
}

void TKZButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = this->font();
    // The default button's caption is bold.
    font.setBold(isDefault());
    painter.setFont(font);
    ButtonFace f;
    f.Glyph = FGlyph;
    f.Transparent = false;
    f.DrawFocus = FDrawFocus;
    f.FocusText = FDoFocusText;
    f.Shadowed = FShadowed;
    f.GlyphRight = FLeftText;
    f.Flat = FFlat;
    f.Focused = hasFocus();
    f.HiLightMode = FHiLightMode;
    f.EdgeForm = FEdgeForm;
    // Disabled wins over pressed, pressed over hover.
    f.State = !isEnabled() ? FaceState::Disabled
              : isDown()   ? FaceState::Down
              : FHot       ? FaceState::Hot
                           : FaceState::Up;
    f.NumGlyphs = FNumGlyphs;
    f.FocusedTextColor = FFocusedTextColor;
    f.HiLightColor = FHiLightColor;
    f.Color = FColor;
    f.Rect = rect();
    f.Caption = text();
    // Without a widget DrawButtonFace measures with the painter's bold font and colours text with
    // window text.
    DrawButtonFace(painter, nullptr, f);
}

void TKZButton::enterEvent(QEnterEvent *event)
{
    // Hover is tracked even while disabled so the state is right once enabled.
    FHot = true;
    if (isEnabled())
        update();
    QPushButton::enterEvent(event);
}

void TKZButton::leaveEvent(QEvent *event)
{
    FHot = false;
    if (isEnabled())
        update();
    QPushButton::leaveEvent(event);
}

void TKZButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    UpdateClip();
}

void TKZButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Each press of a double click acts as a press.
    mousePressEvent(event);
}

void StyleDialogButton(TKZButton &button)
{
    button.SetEdgeForm(efRect);
    button.SetFlat(false);
    button.SetShadowed(true);
    button.SetHiLightMode(3);
    button.SetDoFocusText(true);
    button.SetFocusedTextColor(Qt::blue);
    button.SetHiLightColor(ButtonFaceColor());
    // The focus rectangle only on buttons wider than 27 pixels at the time of the call.
    button.SetDrawFocus(button.width() > 27);
}

void ReplaceDialogButtons(QWidget *dialog)
{
    // findChildren searches recursively, including buttons inside nested widgets.
    for (QPushButton *plain : dialog->findChildren<QPushButton *>()) {
        if (auto *own = qobject_cast<TKZButton *>(plain)) {
            StyleDialogButton(*own);
            continue;
        }
        // Skips plain buttons already placed under a TKZButton by an earlier call, so a repeated
        // call replaces nothing twice.
        if (qobject_cast<TKZButton *>(plain->parentWidget()))
            continue;
        QWidget *parent = plain->parentWidget();
        auto *button = new TKZButton(plain->text(), parent);
        button->setObjectName(plain->objectName());
        button->setGeometry(plain->geometry());
        button->setDefault(plain->isDefault());
        button->setAutoDefault(plain->autoDefault());
        button->setEnabled(plain->isEnabled());
        button->setToolTip(plain->toolTip());
        button->setSizePolicy(plain->sizePolicy());
        button->setMinimumSize(plain->minimumSize());
        if (parent && parent->layout())
            delete parent->layout()->replaceWidget(plain, button);
        // Puts the new button right after the plain one in tab order.
        QWidget::setTabOrder(plain, button);
        // The plain button keeps its connections and answers for the new one.
        QObject::connect(button, &QPushButton::clicked, plain, &QPushButton::click);
        // isHidden reflects an explicit hide, so the new button is shown exactly when the plain
        // one was not hidden.
        button->setVisible(!plain->isHidden());
        plain->hide();
        // Reparenting keeps the plain button alive with the new one and marks it for the skip
        // above.
        plain->setParent(button);
        StyleDialogButton(*button);
    }
}
