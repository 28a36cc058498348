/*
 * Defines the concrete report objects: labels and their data, file and expression variants, check
 * boxes, shapes, pictures, and classes that only load. Each constructor passes its class name to
 * the base for naming, then runs its own SetToDefaults. Setters follow the base rule of marking
 * the report modified only on change. Labels compute their left edge for AlignToParent from the
 * page width and margins. They measure their text on a canvas, or on a one-pixel screen-resolution
 * image when none is given, to auto-size or stretch.
 */
#include "model/printables.h"

#include "model/colors.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/rounding.h"

#include <QImage>
#include <algorithm>

namespace {
// Same rule as the base file's helper: returns true only when it assigned.
template <class T> bool StoreIfDifferent(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// DrawText with the calculate-rectangle flag in the label's font.
TRect MeasureText(Canvas &canvas, const QString &text, TRect rect, const TKZLabel &label)
{
    // The canvas font is overwritten with the label's font and stays that way after the call.
    CanvasFont &font = canvas.Font();
    font.SetName(label.FontName());
    font.SetSize(label.FontSize());
    font.SetStyle(FontStylesFromRecordBits(label.FontStyle()));
    unsigned format = DT_CALCRECT | DT_EXPANDTABS;
    if (label.WordWrap())
        format |= DT_WORDBREAK;
    // With the calculate flag, DrawText updates rect instead of painting, and that updated rect is
    // the measurement returned.
    canvas.DrawText(text, rect, format);
    return rect;
}
} // namespace

#define FSC_SIMPLE_SETTER(Class, Name, Type)                                                       \
    void Class::Set##Name(Type value)                                                              \
    {                                                                                              \
        if (StoreIfDifferent(F##Name, value))                                                      \
            MarkModified();                                                                        \
    }

// ---- TKZLabel ----

TKZLabel::TKZLabel(TKZComponent *owner) : TKZLabel(owner, QStringLiteral("TKZLabel"))
{
}

// Subclasses use this constructor to pass their own class name. The qualified call resets label
// defaults only.
TKZLabel::TKZLabel(TKZComponent *owner, const QString &className) : TKZPrintable(owner, className)
{
    TKZLabel::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZLabel, Text, const QString &)
FSC_SIMPLE_SETTER(TKZLabel, AutoSize, bool)
FSC_SIMPLE_SETTER(TKZLabel, AutoStretch, bool)
FSC_SIMPLE_SETTER(TKZLabel, WordWrap, bool)
FSC_SIMPLE_SETTER(TKZLabel, HideZeros, bool)
FSC_SIMPLE_SETTER(TKZLabel, TextAngle, int32_t)
FSC_SIMPLE_SETTER(TKZLabel, FontName, const QString &)
FSC_SIMPLE_SETTER(TKZLabel, FontCharset, int32_t)
FSC_SIMPLE_SETTER(TKZLabel, FontStyle, int32_t)
FSC_SIMPLE_SETTER(TKZLabel, FontSize, int32_t)
FSC_SIMPLE_SETTER(TKZLabel, VertAlign, int32_t)
FSC_SIMPLE_SETTER(TKZLabel, TextIndent, int32_t)
FSC_SIMPLE_SETTER(TKZLabel, HighlightFontName, const QString &)
FSC_SIMPLE_SETTER(TKZLabel, HighlightFontStyle, int32_t)
FSC_SIMPLE_SETTER(TKZLabel, HighlightFontSize, int32_t)

void TKZLabel::SetAlign(int32_t value)
{
    // Alignment is reapplied even when the value is unchanged.
    if (StoreIfDifferent(FAlign, value))
        MarkModified();
    ApplyAlignment();
}

void TKZLabel::SetFontColor(int32_t value)
{
    // The raw index is kept, and the colour string is looked up without the shift that brush
    // colours use.
    FFontColor = value;
    SetForegroundColor(LegacyColor(value));
}

void TKZLabel::SetHighlightFontColor(int32_t value)
{
    FHighlightFontColor = value;
    SetHighlightForegroundColor(LegacyColor(value));
}

void TKZLabel::SetForegroundColor(const QString &value)
{
    if (StoreColor(FForegroundColor, value))
        MarkModified();
}

void TKZLabel::SetHighlightForegroundColor(const QString &value)
{
    if (StoreColor(FHighlightForegroundColor, value))
        MarkModified();
}

void TKZLabel::SetAlignToParent(bool value)
{
    TKZPrintable::SetAlignToParent(value);
}

void TKZLabel::ApplyAlignment()
{
    // Nothing happens without AlignToParent or a report, or while an alignment is already in
    // progress.
    if (!AlignToParent() || FAligning || !OwnReport())
        return;
    const TROZedazi &r = *OwnReport();
    // Over 64 bits: the page and the margins come from outside and are only
    // clamped where they are set; the result is clamped again by SetLeftPix.
    const int64_t pageWidth = r.WidthPix();
    // Margins are left out for objects placed directly on the page.
    const int64_t margins =
        IsPageLevel() ? 0 : int64_t{r.LeftMarginPix()} + int64_t{r.RightMarginPix()};
    // Align 0 puts the left edge at 0, 1 aligns right and 2 centres. For example, page 800,
    // margins 50 and 50, width 100: Align 1 gives 600 and Align 2 gives 700/2 - 50 = 300.
    int64_t left = 0;
    if (FAlign == 1)
        left = pageWidth - WidthPix() - margins;
    else if (FAlign == 2)
        left = (pageWidth - margins) / 2 - WidthPix() / 2;
    FAligning = true;
    SetLeftPix(static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)));
    FAligning = false;
    // Marks the report modified whenever an alignment runs, even when the position did not move.
    MarkModified();
}

void TKZLabel::SetToDefaults()
{
    TKZPrintable::SetToDefaults();
    const TROZedazi *r = OwnReport();
    FText.clear();
    FAutoSize = false;
    FAutoStretch = false;
    FWordWrap = false;
    FHideZeros = false;
    FTextAngle = 0;
    // Font name and charset come from the report when there is one. The highlight font name then
    // copies whichever name was chosen.
    FFontName = r ? r->FontName() : QStringLiteral("Arial");
    FFontCharset = r ? r->FontCharset() : 1;
    FFontColor = 0;
    FFontStyle = 0;
    FFontSize = 8;
    FAlign = 0;
    FVertAlign = 0;
    FTextIndent = 2;
    FHighlightFontName = FFontName;
    FHighlightFontColor = 9;
    FHighlightFontStyle = 0;
    FHighlightFontSize = 8;
    FForegroundColor = QStringLiteral("#000000");
    FHighlightForegroundColor = QStringLiteral("#FF0000");
}

bool TKZLabel::IsOnPaper() const
{
    // Hidden objects, objects of zero width or height, and objects without a report never count as
    // on paper.
    if (!Visible() || WidthPix() == 0 || HeightPix() == 0 || !OwnReport())
        return false;
    const TROZedazi &r = *OwnReport();
    const int cm = r.ClearMargins() ? 1 : 0;
    TRect ref;
    if (IsPageLevel()) {
        ref =
            TRect(cm * r.LeftMarginPix(), cm * r.TopMarginPix(),
                  r.WidthPix() - cm * r.RightMarginPix(), r.HeightPix() - cm * r.BottomMarginPix());
    } else {
        // For objects inside a band, the reference is in band coordinates. With page 800 by 1100,
        // margins of 50 and ClearMargins set, it is (0, -1000) to (700, 1000).
        const int vertical = cm * (r.BottomMarginPix() + r.TopMarginPix());
        ref = TRect(r.LeftMarginPix() * (cm - 1), vertical - r.HeightPix(),
                    r.WidthPix() - r.LeftMarginPix() - cm * r.RightMarginPix(),
                    r.HeightPix() - vertical);
    }
    const int left = LeftPix();
    const int top = TopPix();
    const int right = left + WidthPix();
    const int bottom = top + HeightPix();
    // Any corner inside the reference counts.
    if (ref.Contains(left, top) || ref.Contains(right, top) || ref.Contains(left, bottom) ||
        ref.Contains(right, bottom))
        return true;
    if (OnPrint().contains(QLatin1String("LEFT")) || OnPrint().contains(QLatin1String("WIDTH")))
        return true;
    const bool aboveBottom = top < ref.Bottom;
    // The remaining tests cover labels that AdjustBounds can grow back onto the paper. Stretching
    // grows downward at fixed width.
    if (FWordWrap && FAutoStretch && !FAutoSize && left < ref.Right && right > ref.Left &&
        aboveBottom)
        return true;
    // Auto-size that is not right aligned keeps its left edge, so a left edge before the
    // reference's right side counts.
    if (FAutoSize && FAlign != 1 && left < ref.Right && aboveBottom)
        return true;
    // Right and centre alignment keep the right edge or the centre, so a right edge past the
    // reference's left side counts.
    if (FAutoSize && (FAlign == 1 || FAlign == 2) && right > ref.Left && aboveBottom)
        return true;
    return false;
}

TRect TKZLabel::GetForegroundRect() const
{
    return TKZPrintable::GetForegroundRect();
}

TRect TKZLabel::AdjustBounds(Canvas *canvas, const QString &s, bool NeedApply)
{
    // With neither AutoSize nor AutoStretch, the rect is returned unchanged and nothing is
    // applied.
    if (!FAutoSize && !FAutoStretch)
        return ClientRect();
    const int fl = FrameLeft();
    const int fr = FrameRight();
    const int ft = FrameTop();
    const int fb = FrameBottom();
    const int i = FTextIndent;

    const TRect client = ClientRect();
    TRect start;
    if (FAutoSize) {
        // The client rect is inset by frame and indent, with 2 pixels less vertical inset than
        // horizontal.
        start = TRect(client.Left + fl + i, client.Top + ft + i - 2, client.Right - fr - i,
                      client.Bottom - (i + fb - 2));
    } else {
        // Stretching measures from the origin at a fixed width with zero height, so only the
        // height is found.
        start = TRect(0, 0, WidthPix() - ft - fb - 2 * i, 0);
    }
    // A trailing space is appended before measuring.
    const QString text = s + QLatin1Char(' ');
    TRect measured;
    if (canvas) {
        measured = MeasureText(*canvas, text, start, *this);
    } else {
        QImage screenBitmap(1, 1, QImage::Format_RGB32);
        // Dots per metre are pixels per millimetre times 1000, so 3.78 pixels per mm gives 3780.
        screenBitmap.setDotsPerMeterX(RoundHalfEven(ScreenMetrics::ScreenPixInMMx() * 1000));
        screenBitmap.setDotsPerMeterY(RoundHalfEven(ScreenMetrics::ScreenPixInMMy() * 1000));
        Canvas measuring(&screenBitmap);
        measured = MeasureText(measuring, text, start, *this);
    }

    TRect result;
    if (FAutoSize) {
        const int left = measured.Left - (fl + i);
        const int right = measured.Right + fr + i;
        const int top = measured.Top + 2 - ft - i;
        const int bottom = measured.Bottom + fb + i - 2;
        const int width = right - left;
        int placed = left;
        if (FAlign == 1)
            placed = LeftPix() + WidthPix() + fl - width;
        else if (FAlign == 2)
            placed = LeftPix() + WidthPix() / 2 - width / 2;
        result = TRect(placed, top, placed + width, bottom);
    } else {
        // Height never shrinks. For example, HeightPix 20, measured bottom 30, no frames and
        // indent 2 give needed = 30 + 4 - 4 = 30, so the height becomes 30.
        const int needed = measured.Bottom + ft + fb + 2 * i - 4;
        result = TRect(LeftPix(), TopPix(), LeftPix() + WidthPix(),
                       TopPix() + std::max(HeightPix(), needed));
    }
    // The top is not changed. The setters clamp the values and mark the report modified.
    if (NeedApply) {
        SetLeftPix(result.Left);
        SetWidthPix(result.Width());
        SetHeightPix(result.Height());
        if (AlignToParent())
            ApplyAlignment();
    }
    return result;
}

// ---- TKZDBText, TKZFileText, TKZExpression ----

TKZDBText::TKZDBText(TKZComponent *owner) : TKZLabel(owner, QStringLiteral("TKZDBText"))
{
    TKZDBText::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZDBText, Mask, const QString &)

void TKZDBText::SetToDefaults()
{
    TKZLabel::SetToDefaults();
    FMask.clear();
}

TRect TKZDBText::GetForegroundRect() const
{
    const TRect foreground = TKZLabel::GetForegroundRect();
    const TROZedazi *r = OwnReport();
    // Without DrawBool, or with a foreground narrower than 13 or no more than 12 high, the normal
    // foreground is kept.
    if (!r || !r->DrawBool() || foreground.Width() < 13 || foreground.Height() <= 12)
        return foreground;
    // A Boolean field shown as a box draws a 13 by 13 square instead of its text.
    auto *self = const_cast<TKZDBText *>(this);
    constexpr int ftBoolean = 5;
    if (self->DataType() != ftBoolean)
        return foreground;
    const QString value = self->GetValue();
    // Only the words True and False, in any case, switch to the box.
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) != 0 &&
        value.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
        return foreground;
    return TRect(0, 0, 13, 13);
}

// No SetToDefaults of its own: the label defaults from the base constructor are the whole set.
TKZFileText::TKZFileText(TKZComponent *owner) : TKZLabel(owner, QStringLiteral("TKZFileText"))
{
}

TKZExpression::TKZExpression(TKZComponent *owner) : TKZLabel(owner, QStringLiteral("TKZExpression"))
{
    TKZExpression::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZExpression, CalcType, int32_t)
FSC_SIMPLE_SETTER(TKZExpression, Mask, const QString &)

void TKZExpression::SetToDefaults()
{
    TKZLabel::SetToDefaults();
    FCalcType = 0;
    FMask.clear();
}

// ---- check boxes ----

TKZCheckbox::TKZCheckbox(TKZComponent *owner) : TKZCheckbox(owner, QStringLiteral("TKZCheckbox"))
{
}

TKZCheckbox::TKZCheckbox(TKZComponent *owner, const QString &className)
    : TKZPrintable(owner, className)
{
    TKZCheckbox::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZCheckbox, Checked, bool)
FSC_SIMPLE_SETTER(TKZCheckbox, Transparent, bool)

void TKZCheckbox::SetToDefaults()
{
    TKZPrintable::SetToDefaults();
    // A plain check box starts checked, while a data check box starts unchecked.
    FChecked = true;
    FTransparent = false;
}

TRect TKZCheckbox::GetForegroundRect() const
{
    // A fixed 17 by 17 square, whatever the object's size.
    return TRect(0, 0, 17, 17);
}

TKZDBCheckbox::TKZDBCheckbox(TKZComponent *owner)
    : TKZCheckbox(owner, QStringLiteral("TKZDBCheckbox"))
{
    TKZDBCheckbox::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZDBCheckbox, Source, const QString &)
FSC_SIMPLE_SETTER(TKZDBCheckbox, ConditionTrue, const QString &)
FSC_SIMPLE_SETTER(TKZDBCheckbox, ConditionFalse, const QString &)

void TKZDBCheckbox::SetToDefaults()
{
    TKZCheckbox::SetToDefaults();
    FChecked = false;
    FSource.clear();
    FConditionTrue = QStringLiteral("TRUE");
    FConditionFalse = QStringLiteral("FALSE");
}

TRect TKZDBCheckbox::GetForegroundRect() const
{
    auto *self = const_cast<TKZDBCheckbox *>(this);
    // Shows the square only when GetChecked or UnChecked reports true; otherwise the foreground
    // rect is empty.
    if (self->GetChecked() || self->UnChecked())
        return TRect(0, 0, 17, 17);
    return TRect();
}

// ---- classes that only load ----

TKZBarcode::TKZBarcode(TKZComponent *owner) : TKZBarcode(owner, QStringLiteral("TKZBarcode"))
{
}

TKZBarcode::TKZBarcode(TKZComponent *owner, const QString &className)
    : TKZPrintable(owner, className)
{
    TKZBarcode::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZBarcode, ShowText, bool)
FSC_SIMPLE_SETTER(TKZBarcode, Text, const QString &)
FSC_SIMPLE_SETTER(TKZBarcode, BarType, int32_t)
FSC_SIMPLE_SETTER(TKZBarcode, Angle, int32_t)

void TKZBarcode::SetToDefaults()
{
    TKZPrintable::SetToDefaults();
    FShowText = false;
    FText.clear();
    FBarType = 0;
    FAngle = 0;
}

// Adds no defaults beyond those of TKZBarcode.
TKZDBBarcode::TKZDBBarcode(TKZComponent *owner) : TKZBarcode(owner, QStringLiteral("TKZDBBarcode"))
{
}

TKZChart::TKZChart(TKZComponent *owner) : TKZChart(owner, QStringLiteral("TKZChart"))
{
}

// Only the base defaults from the TKZPrintable constructor apply.
TKZChart::TKZChart(TKZComponent *owner, const QString &className) : TKZPrintable(owner, className)
{
}

TKZDBChart::TKZDBChart(TKZComponent *owner) : TKZChart(owner, QStringLiteral("TKZDBChart"))
{
}

TKZRichText::TKZRichText(TKZComponent *owner) : TKZRichText(owner, QStringLiteral("TKZRichText"))
{
}

// Only the base defaults from the TKZPrintable constructor apply.
TKZRichText::TKZRichText(TKZComponent *owner, const QString &className)
    : TKZPrintable(owner, className)
{
}

TKZDBRichText::TKZDBRichText(TKZComponent *owner)
    : TKZRichText(owner, QStringLiteral("TKZDBRichText"))
{
}

// ---- TKZShape ----

TKZShape::TKZShape(TKZComponent *owner) : TKZPrintable(owner, QStringLiteral("TKZShape"))
{
    TKZShape::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZShape, Shape, int32_t)

void TKZShape::SetBrushColor(int32_t value)
{
    TKZPrintable::SetBrushColor(value);
    // Overwrites the shifted colour set by the base with the unshifted one. For example, 15 first
    // sets LegacyColor(14), then LegacyColor(15).
    TKZPrintable::SetBackgroundColor(LegacyColor(value));
}

void TKZShape::SetBackgroundColor(const QString &value)
{
    // Every value is normalised, with no fast path, and an empty result becomes black, so a
    // shape's background is never empty.
    QString color = NormalizeColor(value);
    if (color.isEmpty())
        color = QStringLiteral("#000000");
    TKZPrintable::SetBackgroundColor(color);
}

void TKZShape::SetToDefaults()
{
    TKZPrintable::SetToDefaults();
    FShape = 0;
    // Direct assignment, so a new shape starts with a white background without marking the report
    // modified.
    FBrushColor = 15;
    FBackgroundColor = QStringLiteral("#FFFFFF");
}

// ---- pictures ----

TKZImage::TKZImage(TKZComponent *owner) : TKZImage(owner, QStringLiteral("TKZImage"))
{
}

TKZImage::TKZImage(TKZComponent *owner, const QString &className) : TKZPrintable(owner, className)
{
    TKZImage::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZImage, StretchQuality, int32_t)
FSC_SIMPLE_SETTER(TKZImage, Center, bool)
FSC_SIMPLE_SETTER(TKZImage, Source, const QString &)
FSC_SIMPLE_SETTER(TKZImage, Transparent, bool)
FSC_SIMPLE_SETTER(TKZImage, ImageType, TKZImageType)

void TKZImage::SetBitmap(const QImage &value)
{
    FBitmap = value;
    MarkModified();
}

void TKZImage::SetSourceType(int32_t value)
{
    // When FixedSourceType is 0 or more, the source type cannot be changed through this setter.
    if (FixedSourceType() >= 0)
        return;
    if (StoreIfDifferent(FSourceType, value))
        MarkModified();
}

void TKZImage::SetStretch(bool value)
{
    // Stretch and Autosize exclude each other. The mutual calls stop because the other setter
    // receives false, and false does not call back.
    if (value)
        SetAutosize(false);
    if (StoreIfDifferent(FStretch, value))
        MarkModified();
}

void TKZImage::SetAutosize(bool value)
{
    if (value)
        SetStretch(false);
    if (StoreIfDifferent(FAutosize, value))
        MarkModified();
}

void TKZImage::AssignPic(const QImage &bmp)
{
    // A null or empty image clears both the picture and its source text.
    if (bmp.isNull() || bmp.width() == 0 || bmp.height() == 0) {
        FBitmap = QImage();
        SetSource(QString());
    } else {
        FBitmap = bmp;
        // The source text records the size, so a 640 by 480 picture shows "(640 x 480)".
        SetSource(QStringLiteral("(%1 x %2)").arg(bmp.width()).arg(bmp.height()));
    }
    MarkModified();
}

void TKZImage::SetToDefaults()
{
    TKZPrintable::SetToDefaults();
    // A fixed source type, when there is one, becomes the default; otherwise the default is 0.
    FSourceType = FixedSourceType() >= 0 ? FixedSourceType() : 0;
    FStretch = false;
    FAutosize = false;
    FStretchQuality = 0;
    FCenter = false;
    FSource.clear();
    FTransparent = false;
    FImageType = itAutoDetect;
}

TKZDBImage::TKZDBImage(TKZComponent *owner) : TKZImage(owner, QStringLiteral("TKZDBImage"))
{
    // Runs the image defaults again from this constructor, after those from the TKZImage
    // constructor.
    TKZImage::SetToDefaults();
}

TKZFileImage::TKZFileImage(TKZComponent *owner) : TKZImage(owner, QStringLiteral("TKZFileImage"))
{
    TKZImage::SetToDefaults();
}

TKZFileIcon::TKZFileIcon(TKZComponent *owner) : TKZImage(owner, QStringLiteral("TKZFileIcon"))
{
    TKZFileIcon::SetToDefaults();
}

FSC_SIMPLE_SETTER(TKZFileIcon, IconIndex, int32_t)

void TKZFileIcon::SetToDefaults()
{
    TKZImage::SetToDefaults();
    // -1 is the starting icon index.
    FIconIndex = -1;
}
#undef FSC_SIMPLE_SETTER
