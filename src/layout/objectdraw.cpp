// Every printable object is its own page-record writer, reader and painter:
// Draw and DrawForeGround do one or the other by the object's state.
#include "expr/function_library.h"
#include "layout/picturesource.h"
#include "layout/record_memo.h"
#include "layout/recordpaint.h"
#include "layout/reportstore.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/device_metrics.h"

#include <utility>

namespace {
// Both states consume the page record: osReading copies it into the object's properties and
// osDrawing paints from it.
bool IsReadingState(TKZObjectState s)
{
    return s == osReading || s == osDrawing;
}

// These states paint from the object's own properties and neither read nor write a record.
bool IsPaintingFromProperties(TKZObjectState s)
{
    return s == osDesign || s == osLiteDrawing;
}

// Every read-state call needs an active read context with a reader; without one this throws
// through ThrowInvalidFileStructure.
StoreReader &RecordReader()
{
    RecordReadContext *context = CurrentRecordRead();
    if (!context || !context->Reader)
        ThrowInvalidFileStructure();
    return *context->Reader;
}

// Without a read context the scale is a default-constructed DensityScale.
DensityScale RecordScale()
{
    RecordReadContext *context = CurrentRecordRead();
    return context ? context->Scale : DensityScale{};
}

// A write under way supplies the writer. Otherwise it comes from the store of the object's own
// report, and an object without a report is a structure error.
StoreWriter RecordWriter(TKZPrintable &object)
{
    if (StoreWriter *writer = CurrentRecordWrite())
        return *writer;
    if (!object.OwnReport())
        ThrowInvalidFileStructure();
    return RequireStore(*object.OwnReport()).Writer();
}

// Record rects hold right and bottom edges, and the object keeps width and height; e.g. Left 10
// and Right 110 give width 100.
void AssignRect(TKZPrintable &o, const RecordRect &r)
{
    o.SetLeftPix(r.Left);
    o.SetTopPix(r.Top);
    o.SetWidthPix(r.Right - r.Left);
    o.SetHeightPix(r.Bottom - r.Top);
}

// Colours come back as colour strings through ColorStringOf, and the frame is narrowed to 16 bits.
void AssignCommon(TKZPrintable &o, const CommonPart &part)
{
    AssignRect(o, part.Rect);
    o.SetPenStyle(part.PenStyle);
    o.SetPenWidth(part.PenWidth);
    o.SetFrame(static_cast<uint16_t>(part.Frame));
    o.SetHyperLinkType(part.HyperLinkType);
    o.SetHyperLink(part.HyperLink);
    o.SetBackgroundColor(ColorStringOf(part.BackgroundColor));
    o.SetLineColor(ColorStringOf(part.LineColor));
}

// The base Draw; withForeground false stores and paints only the common part.
void DrawObject(TKZPrintable &o, Canvas *canvas, TRect &out, bool &visible, bool withForeground)
{
    // Prepare sees out and visible first in every state, before the state picks a branch.
    o.Prepare(out, visible);
    const TKZObjectState state = o.ObjectState();
    if (state == osWriting) {
        StoreWriter w = RecordWriter(o);
        // The visible byte is written even for a hidden object, so a reader always finds it; a
        // hidden object's record ends after it.
        w.WriteByte(visible);
        if (!visible)
            return;
        WriteCommonPartOf(w, o, out);
    } else if (IsReadingState(state)) {
        StoreReader &r = RecordReader();
        // Record variants without the visible byte count every object as visible.
        visible = r.Variant().HasVisibleByte ? r.ReadByte() : true;
        if (!visible)
            return;
        CommonPart part = ReadCommonPart(r);
        // Stored rects are rescaled to the current read density, and the scaled rect becomes out.
        part.Rect = part.Rect.Scaled(RecordScale());
        out = part.Rect.ToTRect();
        // Reading only restores properties; drawing paints background and frame, and the rect it
        // returns is where the foreground goes.
        if (state == osReading)
            AssignCommon(o, part);
        else if (canvas)
            out = PaintBackgroundAndFrame(*canvas, part, out);
    } else if (IsPaintingFromProperties(state)) {
        // Here visible is whatever Prepare left.
        if (!visible)
            return;
        if (canvas)
            out = PaintBackgroundAndFrame(*canvas, CommonPartOf(o, out), out);
    } else {
        // Any other state does nothing, not even the foreground.
        return;
    }
    // withForeground false, used by TKZDBCheckbox for its plain record, stores or paints the
    // common part alone.
    if (withForeground)
        o.DrawForeGround(canvas, out);
}

// Every text written is searched for the page count: most are too short to hold it.
bool MayHoldPageCount(const QString &text)
{
    return text.size() >= expr::PageCountPlaceholder.size() &&
           text.contains(expr::PageCountPlaceholder);
}

void AssignText(TKZLabel &label, const TextPart &part)
{
    label.SetText(part.Text);
    // An empty text leaves the label's font and layout properties as they were.
    if (part.Text.isEmpty())
        return;
    label.SetFontSize(part.FontSize);
    label.SetFontStyle(part.FontStyle);
    label.SetFontCharset(part.FontCharset);
    label.SetFontName(part.FontName);
    label.SetTextAngle(part.Angle);
    label.SetTextIndent(part.TextIndent);
    label.SetAlign(part.Align);
    label.SetVertAlign(part.VertAlign);
    label.SetWordWrap(part.WordWrap);
    label.SetForegroundColor(ColorStringOf(part.ForegroundColor));
}

} // namespace

void TKZPrintable::Draw(Canvas *canvas, TRect &OutRect, bool &AVisible)
{
    // Each object without its own Draw stores, reads or paints its common part, then its
    // foreground.
    DrawObject(*this, canvas, OutRect, AVisible, true);
}

// The base object has no foreground, so its record is the common part alone.
void TKZPrintable::DrawForeGround(Canvas *, TRect &)
{
}

void TKZPrintable::GetBitmap(bool IncludeBk, QImage &Bmp)
{
    // osLiteDrawing makes the object paint from its properties without touching a page record; the
    // saved state is put back at the end.
    const TKZObjectState saved = ObjectState();
    SetObjectState(osLiteDrawing);
    const TRect fg = GetForegroundRect();
    const QSize size = IncludeBk ? QSize(WidthPix(), HeightPix()) : QSize(fg.Width(), fg.Height());
    // A zero size is raised to 1×1, so an empty object still gets a white image.
    Bmp = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    Bmp.fill(Qt::white);
    {
        // The block ends the canvas's life before the state is set back.
        Canvas canvas(&Bmp);
        TRect rect(0, 0, size.width(), size.height());
        if (IncludeBk) {
            bool visible = true;
            Draw(&canvas, rect, visible);
        } else {
            DrawForeGround(&canvas, rect);
        }
    }
    SetObjectState(saved);
}

void TKZLabel::DrawForeGround(Canvas *canvas, TRect &OutRect)
{
    const TKZObjectState state = ObjectState();
    if (state == osWriting) {
        // Writing stores the evaluated Value, not the design Text.
        const QString text = Value();
        StoreWriter w = RecordWriter(*this);
        TROZedazi *report = OwnReport();
        // w.Pos() is taken before the text part is written, so each anchor is that part's start.
        // AnchorsForDoblePass and PageCountTexts grow together, one entry each, and FinishStore
        // later patches each anchor in place.
        if (report->AnchorsForDoblePass && MayHoldPageCount(text)) {
            report->AnchorsForDoblePass->append(QString::number(w.Pos()));
            report->PageCountTexts.push_back({text, Align()});
            RequireStore(*report).ExpectRewrite(w.Pos(), text.size());
        }
        WriteTextPartOf(w, *this, text);
        return;
    }
    if (IsReadingState(state)) {
        const TextPart part = ReadTextPart(RecordReader());
        // osReading only assigns; osDrawing paints at the screen's horizontal density.
        if (state == osReading) {
            AssignText(*this, part);
            return;
        }
        if (canvas)
            PaintText(*canvas, part, OutRect, ScreenPixelsPerInchX());
        return;
    }
    if (IsPaintingFromProperties(state) && canvas) {
        // A Boolean field shown as a box still paints its text, as its page record does.
        const TextPart part = TextPartOf(*this, state == osDesign ? Text() : Value());
        PaintText(*canvas, part, OutRect, ScreenPixelsPerInchX());
    }
}

void TKZCheckbox::DrawForeGround(Canvas *canvas, TRect &OutRect)
{
    const TKZObjectState state = ObjectState();
    // A highlighted box stores or paints its highlight colour in place of its background colour.
    auto fromProperties = [this] {
        return CheckBoxPart{
            Transparent(), Checked(),
            ColorValueOf(IsHighlighted() ? HighlightBackgroundColor() : BackgroundColor())};
    };
    if (state == osWriting) {
        StoreWriter w = RecordWriter(*this);
        WriteCheckBoxPart(w, fromProperties());
        return;
    }
    if (IsReadingState(state)) {
        const CheckBoxPart part = ReadCheckBoxPart(RecordReader());
        if (state == osReading) {
            // Reading restores only transparency and the checked state; the colour read is used
            // only for painting.
            SetTransparent(part.Transparent);
            SetChecked(part.Checked);
        } else if (canvas) {
            PaintCheckBox(*canvas, part, OutRect);
        }
        return;
    }
    if (IsPaintingFromProperties(state) && canvas)
        PaintCheckBox(*canvas, fromProperties(), OutRect);
}

void TKZDBCheckbox::Draw(Canvas *canvas, TRect &OutRect, bool &AVisible)
{
    // The box is kept in design and both reading states; otherwise it is kept only when GetChecked
    // or UnChecked holds.
    if (ObjectState() == osDesign || ObjectState() == osReading || ObjectState() == osDrawing ||
        GetChecked() || UnChecked()) {
        DrawObject(*this, canvas, OutRect, AVisible, true);
        return;
    }
    if (ObjectState() == osWriting) {
        // Neither condition holds: the record becomes a plain one without a box.
        StoreWriter w = RecordWriter(*this);
        // The int32 that ends at the current position is overwritten with RecordKind::Plain. This
        // needs the record's kind to be the last thing written before Draw, and readers then
        // expect no check-box part.
        w.PatchInt32(w.Pos() - 4, RecordKind::Plain);
    }
    // A plain record, and any other state that fails the test above, stores or paints the common
    // part alone.
    DrawObject(*this, canvas, OutRect, AVisible, false);
}

void TKZShape::Draw(Canvas *canvas, TRect &OutRect, bool &AVisible)
{
    Prepare(OutRect, AVisible);
    const TKZObjectState state = ObjectState();
    if (state == osWriting) {
        // A shape writes no common part: only the visible byte, and the shape part carries rect,
        // pens and colours.
        RecordWriter(*this).WriteByte(AVisible);
    } else if (IsReadingState(state)) {
        StoreReader &r = RecordReader();
        AVisible = r.Variant().HasVisibleByte ? r.ReadByte() : true;
    } else if (!IsPaintingFromProperties(state)) {
        return;
    }
    if (AVisible)
        DrawForeGround(canvas, OutRect);
}

void TKZShape::DrawForeGround(Canvas *canvas, TRect &OutRect)
{
    const TKZObjectState state = ObjectState();
    ShapePart part;
    if (state == osWriting || IsPaintingFromProperties(state)) {
        // The stored rect is the OutRect this call was given.
        part.Rect = RecordRect::From(OutRect);
        part.PenStyle = PenStyle();
        part.PenWidth = PenWidth();
        part.PenMode = PenMode();
        part.BrushStyle = BrushStyle();
        part.Shape = Shape();
        part.HyperLinkType = HyperLinkType();
        part.HyperLink = HyperLink();
        part.FillColor = ColorValueOf(BackgroundColor());
        part.LineColor = ColorValueOf(LineColor());
        if (state == osWriting) {
            StoreWriter w = RecordWriter(*this);
            WriteShapePart(w, part);
            return;
        }
    } else if (IsReadingState(state)) {
        part = ReadShapePart(RecordReader());
        // Scaled to the read density, as the common part is.
        part.Rect = part.Rect.Scaled(RecordScale());
        OutRect = part.Rect.ToTRect();
        if (state == osReading) {
            AssignRect(*this, part.Rect);
            SetPenStyle(part.PenStyle);
            SetPenWidth(part.PenWidth);
            SetPenMode(part.PenMode);
            SetBrushStyle(part.BrushStyle);
            SetShape(part.Shape);
            SetHyperLinkType(part.HyperLinkType);
            SetHyperLink(part.HyperLink);
            SetBackgroundColor(ColorStringOf(part.FillColor));
            SetLineColor(ColorStringOf(part.LineColor));
            return;
        }
    } else {
        return;
    }
    // Writing and osReading have returned, so only painting from properties or osDrawing gets
    // here.
    if (canvas)
        PaintShape(*canvas, part, OutRect);
}

void TKZImage::DrawForeGround(Canvas *canvas, TRect &OutRect)
{
    const TKZObjectState state = ObjectState();
    PicturePart part;
    if (state == osWriting || IsPaintingFromProperties(state)) {
        // LoadPicture supplies the bitmap both for writing and for painting from properties.
        part = {Transparent(), Center(), Stretch(), Autosize(), LoadPicture(*this)};
        if (state == osWriting) {
            StoreWriter w = RecordWriter(*this);
            WritePicturePart(w, part);
            return;
        }
    } else if (IsReadingState(state)) {
        part = ReadPicturePart(RecordReader());
        if (state == osReading) {
            SetTransparent(part.Transparent);
            SetCenter(part.Center);
            // A record only switches Stretch and Autosize on, never off, so a false in the record
            // keeps the object's own setting.
            if (part.Stretch)
                SetStretch(true);
            if (part.Autosize)
                SetAutosize(true);
            SetBitmap(part.Bitmap);
            return;
        }
    } else {
        return;
    }
    if (canvas)
        PaintPicture(*canvas, part, OutRect);
}
