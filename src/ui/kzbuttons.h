#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QMenu;
class QPainter;

// The program's own buttons and the face painter they share.
enum TkzBtnForm
{
    efRect,
    efRoundRect,
    efEllipse
};
enum TkzButtonLayout
{
    blGlyphLeft,
    blGlyphRight
};
enum TkzButtonState
{
    bsUp,
    bsDisabled,
    bsDown,
    bsExclusive,
    bsDropDown
};
enum class FaceState
{
    Up,
    Disabled,
    Down,
    Hot
};

// Everything DrawButtonFace needs to paint one face.
struct ButtonFace
{
    QPixmap Glyph;
    bool Transparent = true;
    int ArrowOffset = 0;
    bool DrawArrow = false;
    bool DrawFocus = false;
    bool FocusText = false;
    bool Shadowed = true;
    bool GlyphRight = false;
    bool Flat = false;
    bool Focused = false;
    int HiLightMode = 0;
    TkzBtnForm EdgeForm = efRoundRect;
    FaceState State = FaceState::Up;
    int NumGlyphs = 1;
    QColor FocusedTextColor = QColor(255, 0, 0);
    QColor HiLightColor;
    QColor Color;
    QRect Rect;
    QString Caption;
};

// Paints a face with the classic outlines, the shine bands, picture, caption,
// focus frame and drop-down arrow. There are no visual styles to draw with here.
void DrawButtonFace(QPainter &Canvas, const QWidget *Window, const ButtonFace &face);

// Lightens (positive amount) or darkens (negative) a fill colour as the shine does.
QColor ShadeColor(const QColor &color, int amount);

// The width a caption takes on a face; an accelerator's ampersand takes none.
int CaptionWidth(const QFontMetrics &metrics, const QString &caption);

// The caption as it fits beside a picture on a face of width w: when the
// content is wider than w - 19, characters go from the end and "..." is
// appended until the caption is at most w - picture width - 22 wide.
QString FittedCaption(const QString &caption, const QFontMetrics &metrics, int faceWidth,
                      int pictureWidth);

// NumGlyphs that a glyph implies: width / height when the width is a whole
// multiple of the height and that is below 6, else 1; 0 when it implies nothing.
int GlyphCountOf(const QPixmap &glyph);

// A tool-bar button with a strip of pictures, hot tracking and optional grouping.
class TkzSoftButton : public QWidget
{
    Q_OBJECT
public:
    explicit TkzSoftButton(QWidget *parent = nullptr);

    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    const QPixmap &Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    TkzButtonLayout Layout() const { return FLayout; }
    void SetLayout(TkzButtonLayout value);
    TkzBtnForm EdgeForm() const { return FEdgeForm; }
    void SetEdgeForm(TkzBtnForm value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    bool Shadowed() const { return FShadowed; }
    void SetShadowed(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    int HiLightMode() const { return FHiLightMode; }
    void SetHiLightMode(int value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor &value);
    // The application-defined number the action handlers read.
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    TkzButtonState State() const { return FState; }
    bool Hot() const { return FHot; }
    FaceState CurrentFaceState() const;

    // Runs OnClick (and clicked()).
    virtual void Click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

    virtual void PaintFace(QPainter &painter);
    ButtonFace BaseFace() const;
    bool Inside(const QPoint &p) const;
    void UpdateHot(bool hot);
    void NotifyGroup();
    // A button of this group went down: this one goes up when both are down.
    void GroupButtonDown(TkzSoftButton *sender);

    TkzButtonState FState = bsUp;
    bool FHot = false;
    bool FDragging = false;

private:
    void ApplyDown(bool value);

    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    QPixmap FGlyph;
    int FNumGlyphs = 1;
    TkzButtonLayout FLayout = blGlyphLeft;
    TkzBtnForm FEdgeForm = efRoundRect;
    bool FFlat = false;
    bool FShadowed = true;
    bool FTransparent = true;
    int FHiLightMode = 0;
    QString FCaption;
    QColor FColor;
    int FTag = 0;
};

// A soft button with a drop-down arrow that opens a popup menu, on any click
// or only from the arrow area at its right end.
class TkzPopupButton : public TkzSoftButton
{
    Q_OBJECT
public:
    static constexpr int ArrowAreaWidth = 14;

    explicit TkzPopupButton(QWidget *parent = nullptr);

    bool DrawDropDown() const { return FDrawDropDown; }
    void SetDrawDropDown(bool value);
    bool SeparateDropDown() const { return FSeparateDropDown; }
    void SetSeparateDropDown(bool value);
    QMenu *DropDownComponent() const { return FDropDownComponent; }
    void SetDropDownComponent(QMenu *menu) { FDropDownComponent = menu; }

    // Called before the menu opens; setting Handled keeps it closed.
    std::function<void(TkzPopupButton &Sender, bool &Handled)> OnPopup;

    void Click() override;
    void Popup();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void PaintFace(QPainter &painter) override;

private:
    bool InArrowArea(const QPoint &p) const;

    bool FDrawDropDown = true;
    bool FSeparateDropDown = false;
    QMenu *FDropDownComponent = nullptr;
    bool FPopupDragging = false;
};

// A push button drawn by the program; dialogs put it in place of their plain buttons.
class TKZButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TKZButton(QWidget *parent = nullptr);
    explicit TKZButton(const QString &text, QWidget *parent = nullptr);

    const QPixmap &Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    bool LeftText() const { return FLeftText; }
    void SetLeftText(bool value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor &value);
    QColor HiLightColor() const { return FHiLightColor; }
    void SetHiLightColor(const QColor &value);
    QColor FocusedTextColor() const { return FFocusedTextColor; }
    void SetFocusedTextColor(const QColor &value);
    bool DoFocusText() const { return FDoFocusText; }
    void SetDoFocusText(bool value);
    bool DrawFocus() const { return FDrawFocus; }
    void SetDrawFocus(bool value);
    bool Shadowed() const { return FShadowed; }
    void SetShadowed(bool value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    TkzBtnForm EdgeForm() const { return FEdgeForm; }
    void SetEdgeForm(TkzBtnForm value);
    int HiLightMode() const { return FHiLightMode; }
    void SetHiLightMode(int value) { FHiLightMode = std::clamp(value, 0, 3); }
    bool Hot() const { return FHot; }
    // Whether the window is clipped to the face's outline.
    bool HasWindowClip() const { return !mask().isEmpty(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void UpdateClip();

    QPixmap FGlyph;
    int FNumGlyphs = 1;
    bool FLeftText = false;
    QColor FColor;
    QColor FHiLightColor;
    QColor FFocusedTextColor = QColor(255, 0, 0);
    bool FDoFocusText = false;
    bool FDrawFocus = true;
    bool FShadowed = true;
    bool FFlat = false;
    TkzBtnForm FEdgeForm = efRoundRect;
    int FHiLightMode = 0;
    bool FHot = false;
};

// The style every dialog gives its push buttons.
void StyleDialogButton(TKZButton &button);

// Dialog furniture: replaces every plain push button of the dialog by a
// TKZButton with the same place, caption, roles and state, and styles them
// (rectangular, shadowed, highlight mode 3, focused text in blue, focus frame
// only on buttons wider than 27 pixels).
void ReplaceDialogButtons(QWidget *dialog);
