// Turning stored pages into pixels: on any canvas, in the preview (also
// zoomed), and on the printer.
#include "layout/pagedraw.h"

#include "layout/reportstore.h"
#include "layout/stored_texts.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/canvas.h"
#include "platform/device_metrics.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <memory>
#include <utility>
#include <vector>

namespace {
// A stored record read back into an object of the class its kind names.
std::unique_ptr<TKZPrintable> ObjectForKind(TROZedazi &report, int32_t kind)
{
    // Never added to the report, so they need no name of their own.
    UnnamedObjectsScope unnamed;
    // LayoutOfKind yields nothing for a kind it does not know; such a record cannot be read, so
    // the page is treated as a broken file instead of guessing a class.
    const auto layout = LayoutOfKind(kind);
    if (!layout)
        ThrowInvalidFileStructure();
    switch (*layout) {
    case RecordLayout::Text:
        return std::make_unique<TKZLabel>(&report);
    case RecordLayout::Picture:
        return std::make_unique<TKZImage>(&report);
    case RecordLayout::Shape:
        return std::make_unique<TKZShape>(&report);
    case RecordLayout::CheckBox:
        return std::make_unique<TKZCheckbox>(&report);
    case RecordLayout::Common:
        break;
    }
    // The Common layout is built as a band, and any kind past RecordKind::LastBand is passed to
    // the band as kind 0.
    return std::make_unique<TKZBand>(&report, kind <= RecordKind::LastBand ? kind : 0);
}

// Reading stored records into temporary objects changes nothing the report
// should report as changed.
class QuietReport
{
public:
    // The modified flag is captured before BeginUpdate. The destructor restores it and ends the
    // update even when reading throws, because it also runs during unwinding.
    explicit QuietReport(TROZedazi &report) : m_report(report), m_modified(report.Modified())
    {
        m_report.BeginUpdate();
    }
    ~QuietReport()
    {
        m_report.SetModified(m_modified);
        m_report.EndUpdate();
    }

private:
    TROZedazi &m_report;
    bool m_modified;
};

using ObjectVisit = std::function<void(int32_t, TKZPrintable &, const TRect &, bool)>;

// A fresh object of the record's kind is put in the given state, and Draw is called while a
// RecordReadScope on the reader and scale is open; Draw reports the rectangle and visibility
// through rect and visible. The object is destroyed on return, so a visitor may not keep the
// reference.
void ReadObject(TROZedazi &report, int32_t kind, StoreReader &reader, const DensityScale &scale,
                TKZObjectState state, Canvas *canvas, const ObjectVisit &visit)
{
    std::unique_ptr<TKZPrintable> object = ObjectForKind(report, kind);
    object->SetObjectState(state);
    RecordReadScope scope(reader, scale);
    TRect rect;
    bool visible = true;
    object->Draw(canvas, rect, visible);
    // The drawing path passes no visitor; only the readers hand objects out.
    if (visit)
        visit(kind, *object, rect, visible);
}

using PlainObjects = std::vector<std::pair<int32_t, std::unique_ptr<TKZPrintable>>>;

// A linear search over made: each kind gets one object, built on first request and reused
// afterwards, so a page with many records of few kinds builds few objects.
TKZPrintable &PlainObjectFor(TROZedazi &report, int32_t kind, PlainObjects &made)
{
    for (const auto &[madeKind, object] : made)
        if (madeKind == kind)
            return *object;
    made.emplace_back(kind, ObjectForKind(report, kind));
    return *made.back().second;
}

// Each record starts with its Int32 kind, and the object read after it must consume exactly the
// rest of that record, or the next kind would be read from the wrong place.
void WalkPage(TROZedazi &report, int32_t pageNumber, TKZObjectState state, Canvas *canvas,
              const ObjectVisit &visit)
{
    PageStore &store = RequireStore(report);
    QuietReport quiet(report);
    PageCursor cursor(store, pageNumber);
    const DensityScale scale = ScaleForReading(store);
    while (!cursor.AtEnd()) {
        const int32_t kind = cursor.Reader().ReadInt32();
        ReadObject(report, kind, cursor.Reader(), scale, state, canvas, visit);
    }
}

// Reads a text record as TKZLabel::Draw does in the reading state, but only
// its text goes into the label.
void ReadTextRecord(StoreReader &reader, const DensityScale &scale, TKZLabel &label, TRect &rect,
                    bool &visible)
{
    // The text part is read only for a visible record. For an invisible one the shared label keeps
    // the previous record's text, which is why its text means something only while visible.
    visible = ReadVisibleRect(reader, scale, rect);
    if (visible)
        label.SetText(ReadTextPartText(reader));
}

void PaintPage(TROZedazi &report, Canvas &canvas, Canvas *previewFormCanvas, bool toPrinter,
               int current, int width, int height)
{
    // This outer save and restore keeps the caller's canvas state around DrawPageEx, which saves
    // and restores its own level too.
    const int level = canvas.SaveDC();
    report.DrawPageEx(&canvas, previewFormCanvas, toPrinter, current, width, height);
    canvas.RestoreDC(level);
}
} // namespace

int PageWidthOf(const TROZedazi &report)
{
    // A PageW of zero or less counts as unset, and the template's own width in pixels is used.
    return report.PageW > 0 ? report.PageW : report.WidthPix();
}

int PageHeightOf(const TROZedazi &report)
{
    return report.PageH > 0 ? report.PageH : report.HeightPix();
}

std::function<std::optional<PrinterPage>()> &CurrentPrinterPageProvider()
{
    // One function-local provider is shared by every caller. It stays empty until the printing
    // code assigns it, and DrawPage checks that before calling it.
    static std::function<std::optional<PrinterPage>()> provider;
    return provider;
}

void ForEachStoredObject(
    TROZedazi &report, int32_t pageNumber,
    const std::function<void(int32_t, TKZPrintable &, const TRect &, bool)> &visit)
{
    // With no canvas and the reading state, the walk only reads records and hands them to visit.
    WalkPage(report, pageNumber, osReading, nullptr, visit);
}

void ForEachStoredText(
    TROZedazi &report, int32_t pageNumber,
    const std::function<void(int32_t, TKZPrintable &, const TRect &, bool)> &visit)
{
    PageStore &store = RequireStore(report);
    QuietReport quiet(report);
    PageCursor cursor(store, pageNumber);
    const DensityScale scale = ScaleForReading(store);
    // The label is built lazily on the first text record, then reused for every later one.
    std::unique_ptr<TKZLabel> label;
    // Bands and plain objects have nothing but their common part.
    PlainObjects plain;
    while (!cursor.AtEnd()) {
        StoreReader &reader = cursor.Reader();
        const int32_t kind = reader.ReadInt32();
        const auto layout = LayoutOfKind(kind);
        // For common records only the rectangle and visibility are read, so no full object is
        // built.
        if (layout == RecordLayout::Common) {
            TRect rect;
            const bool visible = ReadVisibleRect(reader, scale, rect);
            visit(kind, PlainObjectFor(report, kind, plain), rect, visible);
            continue;
        }
        // Pictures, shapes and checkboxes get a fresh object per record, read in full.
        if (layout != RecordLayout::Text) {
            ReadObject(report, kind, reader, scale, osReading, nullptr, visit);
            continue;
        }
        if (!label) {
            UnnamedObjectsScope unnamed;
            label = std::make_unique<TKZLabel>(&report);
            label->SetObjectState(osReading);
        }
        TRect rect;
        bool visible = true;
        ReadTextRecord(reader, scale, *label, rect, visible);
        visit(kind, *label, rect, visible);
    }
}

void TROZedazi::DrawPageEx(Canvas *canvas, Canvas *OuterFormCanvas, bool ToPrinter, int PageNum,
                           int AWidth, int AHeight)
{
    const int level = canvas->SaveDC();
    const int pageW = PageWidthOf(*this);
    const int pageH = PageHeightOf(*this);
    // With ClearMargins the clip is the area inside the margins. Otherwise only the printer path
    // clips, to the unprintable offsets on every side: a pageW of 816 and osx of 20 clip x to
    // 20..796.
    if (ClearMargins())
        canvas->IntersectClipRect(LeftMarginPix(), TopMarginPix(), pageW - RightMarginPix(),
                                  pageH - BottomMarginPix());
    else if (ToPrinter)
        canvas->IntersectClipRect(osx, osy, pageW - osx, pageH - osy);
    // Only the preview gets a white background over AWidth by AHeight; printer pages are left as
    // they are.
    if (!ToPrinter)
        canvas->FillRect(TRect(0, 0, AWidth, AHeight), {Colors::White, bsSolid});
    canvas->SetBkMode(TRANSPARENT);
    // The saved level is restored before rethrowing, so a failed read does not leave the canvas
    // clipped.
    try {
        WalkPage(*this, PageNum, osDrawing, canvas, nullptr);
    } catch (...) {
        canvas->RestoreDC(level);
        throw;
    }
    canvas->SetBrush({Colors::White, bsSolid});
    canvas->SetPen({canvas->Pen().Color, 1, psSolid, pmCopy});
    canvas->Font().SetStyle(0);
    if (OuterFormCanvas)
        canvas->Font().SetHeight(OuterFormCanvas->Font().Height());
    canvas->Font().SetColor(Colors::WindowText);
    canvas->RestoreDC(level);
}

void TROZedazi::DrawPage(bool ToPrinter, bool OwnPrintMode, int Current, int ZoomFactor,
                         QImage *Image1, QImage *Image2, Canvas *PreviewFormCanvas)
{
    if (ToPrinter) {
        // An empty provider, an empty result or a missing canvas all end in the same EngineError.
        const auto printer = CurrentPrinterPageProvider() ? CurrentPrinterPageProvider()()
                                                          : std::optional<PrinterPage>();
        if (!printer || !printer->PrinterCanvas)
            throw EngineError(QStringLiteral("There is no printer to print on."));
        Canvas &pc = *printer->PrinterCanvas;
        // The unprintable offset is removed on both sides: a page 816 wide with osx 24 gives 768.
        const int width = PageWidthOf(*this) - 2 * osx;
        const int height = PageHeightOf(*this) - 2 * osy;
        const int sx = ScreenPixelsPerInchX();
        const int sy = ScreenPixelsPerInchY();
        // The canvas is mapped from screen pixels to printer pixels. At 96 screen dpi and 600
        // printer dpi, one screen pixel covers 6.25 device pixels. The origin moves by the offset
        // in device units (osx 24 gives -150), so page point osx lands at device 0.
        if (OwnPrintMode) {
            const int level = pc.SaveDC();
            pc.SetMapMode(MM_ANISOTROPIC);
            pc.SetWindowExt(sx, sy);
            pc.SetViewportExt(printer->PixelsPerInchX, printer->PixelsPerInchY);
            pc.SetViewportOrg(-MulDiv(osx, printer->PixelsPerInchX, sx),
                              -MulDiv(osy, printer->PixelsPerInchY, sy));
            PaintPage(*this, pc, PreviewFormCanvas, true, Current, width, height);
            pc.RestoreDC(level);
            return;
        }
        if (width <= 0 || height <= 0)
            return;
        QImage bitmap(width, height, QImage::Format_RGB888);
        bitmap.fill(Qt::white);
        {
            Canvas bc(&bitmap);
            // The origin moves by -osx and -osy, so the printable part of the page starts at the
            // bitmap's corner.
            bc.SetViewportOrg(-osx, -osy);
            PaintPage(*this, bc, PreviewFormCanvas, true, Current, width, height);
        }
        // The bitmap is scaled to fit the printable area with its aspect kept. For a bitmap of 800
        // by 1000 on a page of 5000 by 6000, w is 4800, which is less than 5000, so the result is
        // 4800 by 6000.
        int w = MulDiv(width, printer->PageHeight, height);
        int h;
        if (w < printer->PageWidth) {
            h = printer->PageHeight;
        } else {
            w = printer->PageWidth;
            h = MulDiv(height, printer->PageWidth, width);
        }
        pc.StretchDraw(TRect(0, 0, w, h), bitmap);
        return;
    }

    // The preview needs Image1; without one it returns silently.
    if (!Image1 || Image1->isNull())
        return;
    const int width = Image1->width();
    const int height = Image1->height();
    // The page is drawn into a fresh RGB32 bitmap, then converted to Image1's own format.
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        Canvas bc(&bitmap);
        PaintPage(*this, bc, PreviewFormCanvas, false, Current, width, height);
    }
    *Image1 = bitmap.convertToFormat(Image1->format());
    // Image2 gets the same page scaled to its size less four pixels, from origin 1,1, leaving room
    // for the frame. A page of 800 by 1000 on a 204 by 254 image is drawn at 200 by 250.
    if (Image2 && !Image2->isNull()) {
        {
            Canvas zc(Image2);
            const int level = zc.SaveDC();
            zc.SetMapMode(MM_ANISOTROPIC);
            zc.SetWindowExt(width, height);
            zc.SetViewportExt(Image2->width() - 4, Image2->height() - 4);
            zc.SetViewportOrg(1, 1);
            PaintPage(*this, zc, PreviewFormCanvas, false, Current, width, height);
            zc.RestoreDC(level);
        }
        DrawPreviewSmallFrame(Image2, ZoomFactor);
    }
    // Only the preview path sets Visible; the printer path returns earlier.
    Visible = true;
}

void TROZedazi::DrawPreviewSmallFrame(QImage *SmallImage, int ZoomFactor)
{
    // The frame is drawn only when ZoomFactor is below 96 and the image exists.
    if (ZoomFactor >= 96 || !SmallImage || SmallImage->isNull())
        return;
    const int w = SmallImage->width();
    const int h = SmallImage->height();
    Canvas c(SmallImage);
    c.SetMapMode(MM_TEXT);
    c.SetViewportOrg(0, 0);
    auto line = [&c](int x1, int y1, int x2, int y2) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    c.SetPen({Colors::WindowText, 1, psSolid, pmCopy});
    // The outline stops three pixels short of the right and bottom edges; the two lines after it
    // draw a two-pixel shadow there.
    c.Polyline(QPolygon({{0, 0}, {w - 3, 0}, {w - 3, h - 3}, {0, h - 3}, {0, 0}}));
    c.MoveTo(2, h - 1);
    c.LineTo(w - 1, h - 1);
    c.LineTo(w - 1, 2);
    c.MoveTo(2, h - 2);
    c.LineTo(w - 2, h - 2);
    c.LineTo(w - 2, 2);
    // BtnFace clears the shadow's ends at the bottom-left and top-right corners, so the shadow
    // looks offset from the outline.
    c.Pen().Color = Colors::BtnFace;
    line(0, h - 1, 2, h - 1);
    line(0, h - 2, 2, h - 2);
    line(w - 1, 0, w - 1, 3);
    line(w - 2, 0, w - 2, 3);
    c.Pen().Color = Colors::WindowText;
}
