#pragma once

#include "model/component.h"
#include "model/enums.h"
#include "platform/geometry.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class TROZedazi;
class Canvas;

// While one lives, new objects are left unnamed: short-lived objects that
// never join their report (page records read back) need no report-wide
// search for a free name.
class UnnamedObjectsScope
{
public:
    UnnamedObjectsScope();
    ~UnnamedObjectsScope();
    UnnamedObjectsScope(const UnnamedObjectsScope &) = delete;
    UnnamedObjectsScope &operator=(const UnnamedObjectsScope &) = delete;
};

// What the page writer keeps of an object from one of its records to the
// next; the writer's own business, opaque to the model.
class ObjectWriterMemo
{
public:
    virtual ~ObjectWriterMemo() = default;
};

// Base of every band and object of a report. Geometry is held in millimetres
// (32-bit floats) and mirrored in screen pixels of the report's factors.
class TKZPrintable : public TKZComponent
{
public:
    using TKZDrawEvent = std::function<void(TKZPrintable &sender)>;

    ~TKZPrintable() override;
    TKZPrintable(const TKZPrintable &) = delete;
    TKZPrintable &operator=(const TKZPrintable &) = delete;

    // The component that owns this object: the report, a band, or none.
    TKZComponent *Owner() const { return FOwner; }
    TROZedazi *OwnReport() const { return FOwnReport; }
    // True for objects placed on the page itself rather than in a band.
    bool IsPageLevel() const;

    TKZObjectState ObjectState() const { return FObjectState; }
    void SetObjectState(TKZObjectState state) { FObjectState = state; }
    bool IsHighlighted() const { return FIsHighlighted; }
    void SetIsHighlighted(bool value) { FIsHighlighted = value; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool AlignToParent() const { return FAlignToParent; }
    virtual void SetAlignToParent(bool value);
    uint16_t Frame() const { return FFrame; }
    void SetFrame(uint16_t value);
    int32_t BrushColor() const { return FBrushColor; }
    virtual void SetBrushColor(int32_t value);
    int32_t BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(int32_t value);
    int32_t PenColor() const { return FPenColor; }
    void SetPenColor(int32_t value);
    int32_t PenMode() const { return FPenMode; }
    void SetPenMode(int32_t value);
    int32_t PenStyle() const { return FPenStyle; }
    void SetPenStyle(int32_t value);
    int32_t PenWidth() const { return FPenWidth; }
    void SetPenWidth(int32_t value);
    const QString &OnPrint() const { return FOnPrint; }
    void SetOnPrint(const QString &value);
    int32_t HyperLinkType() const { return FHyperLinkType; }
    void SetHyperLinkType(int32_t value);
    const QString &HyperLink() const { return FHyperLink; }
    void SetHyperLink(const QString &value);
    const QString &HighlightCondition() const { return FHighlightCondition; }
    void SetHighlightCondition(const QString &value);
    int32_t HighlightBrushColor() const { return FHighlightBrushColor; }
    void SetHighlightBrushColor(int32_t value);
    int32_t HighlightBrushStyle() const { return FHighlightBrushStyle; }
    void SetHighlightBrushStyle(int32_t value);

    float LeftMM() const { return FLeftMM; }
    void SetLeftMM(float value);
    float TopMM() const { return FTopMM; }
    void SetTopMM(float value);
    float HeightMM() const { return FHeightMM; }
    void SetHeightMM(float value);
    float WidthMM() const { return FWidthMM; }
    void SetWidthMM(float value);
    int32_t LeftPix() const { return FLeftPix; }
    void SetLeftPix(int32_t value);
    int32_t TopPix() const { return FTopPix; }
    void SetTopPix(int32_t value);
    int32_t HeightPix() const { return FHeightPix; }
    void SetHeightPix(int32_t value);
    int32_t WidthPix() const { return FWidthPix; }
    void SetWidthPix(int32_t value);
    // Recomputes the four pixel values from millimetres without marking the
    // report modified (formatting start).
    void RecomputePixels(double pixInMMx, double pixInMMy);

    bool Selected() const { return FSelected; }
    void SetSelected(bool value);
    const QString &BackgroundColor() const { return FBackgroundColor; }
    virtual void SetBackgroundColor(const QString &value);
    const QString &HighlightBackgroundColor() const { return FHighlightBackgroundColor; }
    void SetHighlightBackgroundColor(const QString &value);
    const QString &LineColor() const { return FLineColor; }
    void SetLineColor(const QString &value);

    TKZDrawEvent OnDraw;

    virtual void SetToDefaults();
    virtual bool IsOnPaper() const;
    virtual TRect GetForegroundRect() const;
    // Drawing and the per-draw step belong to the layout and expression code.
    virtual void GetBitmap(bool IncludeBk, QImage &Bmp);
    virtual void Prepare(TRect &OutRect, bool &AVisible);
    virtual void DrawForeGround(Canvas *canvas, TRect &OutRect);
    virtual void Draw(Canvas *canvas, TRect &OutRect, bool &AVisible);

    void OnPrintEvent(TRect &R, bool &AVisible);
    void SetZOrder(int Position);
    TRect ClientRect() const;

    ObjectWriterMemo *WriterMemo() const { return FWriterMemo.get(); }
    void SetWriterMemo(std::unique_ptr<ObjectWriterMemo> memo) { FWriterMemo = std::move(memo); }

    // Copies every stored property of an object of the same class.
    virtual void Assign(const TKZPrintable &source);
    // Re-applies AlignToParent for the current page size and margins.
    virtual void ApplyAlignment();

protected:
    // Resolves the owner (LoadContext when none is given), OwnReport and the
    // name; isBand skips both the context and the naming.
    TKZPrintable(TKZComponent *owner, const QString &className, bool isBand = false);

    void MarkModified();
    void SetOwnReport(TROZedazi *report) { FOwnReport = report; }
    // Guards ApplyAlignment against re-entering through the Left setter.
    bool FAligning = false;
    double PixInMMx() const;
    double PixInMMy() const;
    // Frame line width on each side that the frame draws, 0 on the others.
    int FrameLeft() const;
    int FrameRight() const;
    int FrameTop() const;
    int FrameBottom() const;
    // Stores a colour string after normalisation; true when it changed.
    bool StoreColor(QString &field, const QString &value);

private:
    void SetMM(float &mm, int32_t &pix, float value, double factor, bool isSize);
    void SetPix(float &mm, int32_t &pix, int32_t value, double factor, bool isSize);

    std::unique_ptr<ObjectWriterMemo> FWriterMemo;

protected:
    // Subclasses reset their inherited defaults without marking the report modified.
    TKZComponent *FOwner = nullptr;
    TROZedazi *FOwnReport = nullptr;
    TKZObjectState FObjectState = osInactive;
    bool FIsHighlighted = false;
    bool FVisible = true;
    bool FAlignToParent = false;
    uint16_t FFrame = 0;
    int32_t FBrushColor = 0;
    int32_t FBrushStyle = 0;
    int32_t FPenColor = 0;
    int32_t FPenMode = 0;
    int32_t FPenStyle = 0;
    int32_t FPenWidth = 1;
    QString FOnPrint;
    int32_t FHyperLinkType = 0;
    QString FHyperLink;
    QString FHighlightCondition;
    int32_t FHighlightBrushColor = 0;
    int32_t FHighlightBrushStyle = 0;
    float FLeftMM = 0;
    float FTopMM = 0;
    float FHeightMM = 0;
    float FWidthMM = 0;
    int32_t FLeftPix = 0;
    int32_t FTopPix = 0;
    int32_t FHeightPix = 0;
    int32_t FWidthPix = 0;
    bool FSelected = false;
    QString FBackgroundColor;
    QString FHighlightBackgroundColor;
    QString FLineColor = QStringLiteral("#000000");

    friend class TROZedazi;
};

// One of the thirteen fixed bands; it owns the objects placed in it.
class TKZBand : public TKZPrintable
{
public:
    TKZBand(TROZedazi *report, int bandIndex);
    QString ClassName() const override { return QStringLiteral("TKZBand"); }
    TKZObjectList *OwnedObjects() override { return &FObjects; }
    TKZObjectList &Objects() { return FObjects; }
    const TKZObjectList &Objects() const { return FObjects; }

    int BandIndex() const { return FBandIndex; }
    bool OnFirstPage() const { return FOnFirstPage; }
    void SetOnFirstPage(bool value);
    bool OnLastPage() const { return FOnLastPage; }
    void SetOnLastPage(bool value);
    bool ForceNewPage() const { return FForceNewPage; }
    void SetForceNewPage(bool value);
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool value);
    bool AdjustBottoms() const { return FAdjustBottoms; }
    void SetAdjustBottoms(bool value);

    // Selects the band and every object in it.
    void SelectAll();
    void SetToDefaults() override;
    void ApplyAlignment() override {}
    // Display name of a band index ("Page header"); empty for others.
    static QString Caption(int bandIndex);
    // Component name of a band index ("PageHeaderBand"); empty for others.
    static QString ComponentName(int bandIndex);

private:
    int FBandIndex;
    bool FOnFirstPage = true;
    bool FOnLastPage = true;
    bool FForceNewPage = false;
    bool FAutoStretch = false;
    bool FAdjustBottoms = false;
    TKZObjectList FObjects;
};

// Creates an object owned by `owner` (by LoadContext's target when none is
// given) and places it last in the owner's drawing order.
template <class T> T *CreatePrintable(TKZComponent *owner = nullptr)
{
    auto object = std::make_unique<T>(owner);
    TKZComponent *target = object->Owner();
    if (!target || !target->OwnedObjects())
        return nullptr;
    return static_cast<T *>(target->OwnedObjects()->Add(std::move(object)));
}
