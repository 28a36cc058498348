/*
 * Implements the shared base of every report object and of the bands. The constructor finds the
 * owner and the report, names the object and loads defaults. Setters store a value only when it
 * differs, then flag the report as modified. Position and size are kept in millimetres and in
 * pixels, converted through the report's screen factors. The selection flag and the destructor
 * keep the report's selection count in step. Fixed tables map each band index to its component
 * name and caption.
 */
#include "model/printable.h"

#include "model/colors.h"
#include "model/engine_state.h"
#include "model/properties.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/geometry.h"
#include "platform/input_limits.h"
#include "platform/rounding.h"

#include <array>

namespace {
// Number of UnnamedObjectsScope instances alive on this thread. While it is above zero, the
// constructor skips CompNameCreate. Because the counter is per thread, a scope on one thread does
// not affect objects built on another.
thread_local int t_unnamedScopes = 0;

// Outside a load, or when the load has no report, the result is null. A band index in
// 0..BandCount-1 selects that band. Any other index makes the report itself the owner.
TKZComponent *OwnerFromLoadContext()
{
    const TKZLoadContext &context = LoadContext();
    if (!context.Loading || !context.Report)
        return nullptr;
    if (context.BandIndex >= 0 && context.BandIndex < BandCount)
        return context.Report->Bands(context.BandIndex);
    return context.Report;
}

// An owner that is the report gives the report. An owner that is a band or another printable gives
// that object's OwnReport. A null owner or any other component gives null, and every
// report-dependent step is then skipped.
TROZedazi *ReportOf(TKZComponent *owner)
{
    if (auto *report = dynamic_cast<TROZedazi *>(owner))
        return report;
    if (auto *printable = dynamic_cast<TKZPrintable *>(owner))
        return printable->OwnReport();
    return nullptr;
}

// Scripts that move or resize the object may bring it onto the paper.
bool ScriptMayMove(const QString &onPrint)
{
    // The match is case-sensitive and finds the word anywhere in the script, so "LEFT" inside a
    // longer token also counts.
    return onPrint.contains(QLatin1String("LEFT")) || onPrint.contains(QLatin1String("WIDTH"));
}
} // namespace

UnnamedObjectsScope::UnnamedObjectsScope()
{
    ++t_unnamedScopes;
}

UnnamedObjectsScope::~UnnamedObjectsScope()
{
    --t_unnamedScopes;
}

TKZPrintable::TKZPrintable(TKZComponent *owner, const QString &className, bool isBand)
{
    // The owner must be resolved before ReportOf, because the report is derived from it.
    if (!owner && !isBand)
        owner = OwnerFromLoadContext();
    FOwner = owner;
    FOwnReport = ReportOf(owner);
    // mid(3) drops the first three characters of the class name, so "TKZLabel" asks the report for
    // a free name built from "Label".
    if (!isBand && FOwnReport && t_unnamedScopes == 0)
        SetName(FOwnReport->CompNameCreate(className.mid(3)));
    FObjectState = osInactive;
    FIsHighlighted = false;
    // The call is qualified, so only the base defaults run here. Each subclass constructor then
    // calls its own SetToDefaults.
    TKZPrintable::SetToDefaults();
}

TKZPrintable::~TKZPrintable()
{
    // Gives back the one count that SetSelected added, so deleting a selected object leaves the
    // report's count correct.
    if (FSelected && FOwnReport)
        FOwnReport->AdjustSelCount(-1);
}

bool TKZPrintable::IsPageLevel() const
{
    // False for bands, whose owner is null, and for objects inside a band.
    return FOwner && FOwner == FOwnReport;
}

void TKZPrintable::MarkModified()
{
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

double TKZPrintable::PixInMMx() const
{
    // Without a report, the global screen metrics are used, so conversions still work for
    // unattached objects.
    return FOwnReport ? FOwnReport->ScreenPixInMMx() : ScreenMetrics::ScreenPixInMMx();
}

double TKZPrintable::PixInMMy() const
{
    return FOwnReport ? FOwnReport->ScreenPixInMMy() : ScreenMetrics::ScreenPixInMMy();
}

int TKZPrintable::FrameLeft() const
{
    // FFrame is a bit set: 1 left, 2 right, 4 top, 8 bottom. For example, Frame 5 with PenWidth 2
    // gives left 2, top 2, right 0 and bottom 0.
    return (FFrame & 1) ? FPenWidth : 0;
}

int TKZPrintable::FrameRight() const
{
    return (FFrame & 2) ? FPenWidth : 0;
}

int TKZPrintable::FrameTop() const
{
    return (FFrame & 4) ? FPenWidth : 0;
}

int TKZPrintable::FrameBottom() const
{
    return (FFrame & 8) ? FPenWidth : 0;
}

// Returns true only when it assigned. Setters rely on this so that storing an equal value never
// marks the report modified.
template <class T> static bool StoreIfDifferent(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

namespace {
// "#RRGGBB" is what normalising gives anyway; records read back carry only that form.
bool IsNormalColor(const QString &value)
{
    if (value.size() != 7 || value[0] != u'#')
        return false;
    for (qsizetype i = 1; i < 7; ++i) {
        const char16_t c = value[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}
} // namespace

// Values already in the normal form skip NormalizeColor. Both paths compare with the stored value
// before writing.
bool TKZPrintable::StoreColor(QString &field, const QString &value)
{
    if (IsNormalColor(value))
        return StoreIfDifferent(field, value);
    return StoreIfDifferent(field, NormalizeColor(value));
}

// Expands to a setter that stores through StoreIfDifferent and marks the report modified only on a
// real change.
#define FSC_SIMPLE_SETTER(Class, Name, Type)                                                       \
    void Class::Set##Name(Type value)                                                              \
    {                                                                                              \
        if (StoreIfDifferent(F##Name, value))                                                      \
            MarkModified();                                                                        \
    }

FSC_SIMPLE_SETTER(TKZPrintable, Visible, bool)
FSC_SIMPLE_SETTER(TKZPrintable, Frame, uint16_t)
FSC_SIMPLE_SETTER(TKZPrintable, BrushStyle, int32_t)
FSC_SIMPLE_SETTER(TKZPrintable, PenMode, int32_t)
FSC_SIMPLE_SETTER(TKZPrintable, PenStyle, int32_t)
FSC_SIMPLE_SETTER(TKZPrintable, PenWidth, int32_t)
FSC_SIMPLE_SETTER(TKZPrintable, OnPrint, const QString &)
FSC_SIMPLE_SETTER(TKZPrintable, HyperLink, const QString &)
FSC_SIMPLE_SETTER(TKZPrintable, HighlightCondition, const QString &)
FSC_SIMPLE_SETTER(TKZPrintable, HighlightBrushStyle, int32_t)
FSC_SIMPLE_SETTER(TKZBand, OnFirstPage, bool)
FSC_SIMPLE_SETTER(TKZBand, OnLastPage, bool)
FSC_SIMPLE_SETTER(TKZBand, ForceNewPage, bool)
FSC_SIMPLE_SETTER(TKZBand, AutoStretch, bool)
FSC_SIMPLE_SETTER(TKZBand, AdjustBottoms, bool)
#undef FSC_SIMPLE_SETTER

void TKZPrintable::SetAlignToParent(bool value)
{
    // The value is stored and the report marked modified even when nothing changed, and alignment
    // is reapplied every time.
    FAlignToParent = value;
    ApplyAlignment();
    MarkModified();
}

void TKZPrintable::ApplyAlignment()
{
    // FAligning blocks re-entry: SetLeftPix calls ApplyAlignment again, which would otherwise
    // recurse without end.
    if (FAlignToParent && !FAligning) {
        FAligning = true;
        SetLeftPix(0);
        FAligning = false;
    }
}

void TKZPrintable::SetBrushColor(int32_t value)
{
    // 0 clears the background colour string. Any other value is shifted down by one before lookup,
    // so 1 maps to LegacyColor(0).
    FBrushColor = value;
    SetBackgroundColor(value > 0 ? LegacyColor(value - 1) : QString());
}

void TKZPrintable::SetPenColor(int32_t value)
{
    FPenColor = value;
    // Unlike the brush, the pen colour is looked up without a shift, and SetLineColor never leaves
    // the colour empty.
    SetLineColor(LegacyColor(value));
}

void TKZPrintable::SetHighlightBrushColor(int32_t value)
{
    FHighlightBrushColor = value;
    SetHighlightBackgroundColor(value > 0 ? LegacyColor(value - 1) : QString());
}

void TKZPrintable::SetHyperLinkType(int32_t value)
{
    // Bands never link; only the three known kinds survive.
    if (value < 0 || value > 2 || (value != 0 && dynamic_cast<TKZBand *>(this)))
        value = 0;
    if (StoreIfDifferent(FHyperLinkType, value))
        MarkModified();
}

void TKZPrintable::SetMM(float &mm, int32_t &pix, float value, double factor, bool isSize)
{
    // The value is first limited to a plausible page range, and negative sizes become 0. Positions
    // may stay negative.
    value = PlausiblePageMM(value);
    if (isSize && value < 0)
        value = 0;
    // Rounds half to even. For example, 10.5 mm at 3.0 pixels per mm gives 31.5, stored as 32.
    const int32_t newPix = RoundHalfEven(static_cast<double>(value) * factor);
    if (mm == value && pix == newPix)
        return;
    mm = value;
    pix = newPix;
    MarkModified();
}

// The millimetre value is always rewritten from the pixels, for example 30 pixels at 3.0 gives 10
// mm. Only a pixel change marks the report modified.
void TKZPrintable::SetPix(float &mm, int32_t &pix, int32_t value, double factor, bool isSize)
{
    value = PlausiblePagePix(value, factor);
    if (isSize && value < 0)
        value = 0;
    mm = static_cast<float>(value / factor);
    if (StoreIfDifferent(pix, value))
        MarkModified();
}

void TKZPrintable::SetLeftMM(float value)
{
    SetMM(FLeftMM, FLeftPix, value, PixInMMx(), false);
    // Only the left and width setters reapply alignment, since top and height do not affect
    // horizontal placement.
    ApplyAlignment();
}

void TKZPrintable::SetTopMM(float value)
{
    SetMM(FTopMM, FTopPix, value, PixInMMy(), false);
}

void TKZPrintable::SetHeightMM(float value)
{
    SetMM(FHeightMM, FHeightPix, value, PixInMMy(), true);
}

void TKZPrintable::SetWidthMM(float value)
{
    SetMM(FWidthMM, FWidthPix, value, PixInMMx(), true);
    ApplyAlignment();
}

void TKZPrintable::SetLeftPix(int32_t value)
{
    SetPix(FLeftMM, FLeftPix, value, PixInMMx(), false);
    ApplyAlignment();
}

void TKZPrintable::SetTopPix(int32_t value)
{
    SetPix(FTopMM, FTopPix, value, PixInMMy(), false);
}

void TKZPrintable::SetHeightPix(int32_t value)
{
    SetPix(FHeightMM, FHeightPix, value, PixInMMy(), true);
}

void TKZPrintable::SetWidthPix(int32_t value)
{
    SetPix(FWidthMM, FWidthPix, value, PixInMMx(), true);
    ApplyAlignment();
}

void TKZPrintable::RecomputePixels(double pixInMMx, double pixInMMy)
{
    // No clamping and no MarkModified here, unlike SetMM.
    FLeftPix = RoundHalfEven(static_cast<double>(FLeftMM) * pixInMMx);
    FTopPix = RoundHalfEven(static_cast<double>(FTopMM) * pixInMMy);
    FWidthPix = RoundHalfEven(static_cast<double>(FWidthMM) * pixInMMx);
    FHeightPix = RoundHalfEven(static_cast<double>(FHeightMM) * pixInMMy);
}

void TKZPrintable::SetSelected(bool value)
{
    // The count is adjusted only on a real change, so repeated calls with the same value never
    // drift it.
    if (!StoreIfDifferent(FSelected, value))
        return;
    if (FOwnReport)
        FOwnReport->AdjustSelCount(value ? 1 : -1);
}

void TKZPrintable::SetBackgroundColor(const QString &value)
{
    if (StoreColor(FBackgroundColor, value))
        MarkModified();
}

void TKZPrintable::SetHighlightBackgroundColor(const QString &value)
{
    if (StoreColor(FHighlightBackgroundColor, value))
        MarkModified();
}

void TKZPrintable::SetLineColor(const QString &value)
{
    // An empty normalised result becomes black, so the line colour is never empty. Background
    // colours, by contrast, may be stored empty.
    QString color = IsNormalColor(value) ? value : NormalizeColor(value);
    if (color.isEmpty())
        color = QStringLiteral("#000000");
    if (StoreIfDifferent(FLineColor, color))
        MarkModified();
}

// Fields are assigned directly, so nothing is marked modified. Geometry, selection, owner and
// report are left untouched.
void TKZPrintable::SetToDefaults()
{
    FVisible = true;
    FAlignToParent = false;
    FFrame = 0;
    FBrushColor = 0;
    FBrushStyle = 0;
    FPenColor = 0;
    FPenMode = 0;
    FPenStyle = 0;
    FPenWidth = 1;
    FOnPrint.clear();
    FHyperLinkType = 0;
    FHyperLink.clear();
    FHighlightCondition.clear();
    FHighlightBrushColor = 0;
    FHighlightBrushStyle = 0;
    FBackgroundColor.clear();
    FHighlightBackgroundColor.clear();
    FLineColor = QStringLiteral("#000000");
}

bool TKZPrintable::IsOnPaper() const
{
    if (!FVisible)
        return false;
    // A script that may move the object counts as on paper, even without a report.
    if (ScriptMayMove(FOnPrint))
        return true;
    if (!FOwnReport)
        return false;
    const TROZedazi &r = *FOwnReport;
    // With ClearMargins, the paper is the page inside the margins; otherwise it is the whole page.
    // For example, with width 800 and margins of 50, the paper spans 50..750.
    const int cm = r.ClearMargins() ? 1 : 0;
    const TRect paper =
        TRect(cm * r.LeftMarginPix(), cm * r.TopMarginPix(), r.WidthPix() - cm * r.RightMarginPix(),
              r.HeightPix() - cm * r.BottomMarginPix());
    TRect own = ClientRect();
    // Coordinates of objects inside a band start at the margins, so they are shifted by the left
    // and top margins to page coordinates.
    if (!IsPageLevel())
        own = own.Offset(r.LeftMarginPix(), r.TopMarginPix());
    return !own.Intersected(paper).IsEmpty();
}

TRect TKZPrintable::GetForegroundRect() const
{
    // The rect is in the object's own coordinates. For example, width 100 with only the left frame
    // at pen 2 gives left 2 and right 100.
    return TRect(FrameLeft(), FrameTop(), FWidthPix - FrameRight(), FHeightPix - FrameBottom());
}

void TKZPrintable::SetZOrder(int Position)
{
    // Does nothing when there is no owner list or this object is not in it.
    if (!FOwner || !FOwner->OwnedObjects())
        return;
    TKZObjectList &list = *FOwner->OwnedObjects();
    const int current = list.IndexOf(this);
    if (current < 0)
        return;
    // Out-of-range positions clamp to the ends. In a list of 3, position 10 moves the object last.
    Position = std::clamp(Position, 0, list.Count() - 1);
    if (Position == current)
        return;
    list.Move(current, Position);
    MarkModified();
}

TRect TKZPrintable::ClientRect() const
{
    return TRect(FLeftPix, FTopPix, FLeftPix + FWidthPix, FTopPix + FHeightPix);
}

void TKZPrintable::Assign(const TKZPrintable &source)
{
    // Objects of different classes are left unchanged.
    if (source.ClassName() != ClassName())
        return;
    // Selection belongs to the designer's view of one report, not to the copy.
    for (const PropertyInfo &info : PropertiesOf(ClassName())) {
        // Each property goes through its Set function, so setter rules and modified marking apply.
        if (info.Name != QLatin1String("Selected"))
            info.Set(*this, info.Get(source));
    }
}

// ---- TKZBand ----

namespace {
// Row i belongs to band index i. ComponentName and Caption read this table.
struct BandNames
{
    const char *component;
    const char *caption;
};
const std::array<BandNames, BandCount> BandTable = {{
    {"PageHeaderBand", "Page header"},
    {"ReportTitleBand", "Report title"},
    {"ColumnHeaderBand", "Column header"},
    {"GroupHeaderBand", "Group 1 header"},
    {"DataBand", "Data"},
    {"GroupTotalsBand", "Group 1 totals"},
    {"PageTotalsBand", "Page totals"},
    {"TotalsBand", "Totals"},
    {"PageFooterBand", "Page footer"},
    {"SubGroup1HeaderBand", "Group 2 header"},
    {"SubGroup2HeaderBand", "Group 3 header"},
    {"SubGroup1TotalsBand", "Group 2 totals"},
    {"SubGroup2TotalsBand", "Group 3 totals"},
}};
} // namespace

TKZBand::TKZBand(TROZedazi *report, int bandIndex)
    : TKZPrintable(nullptr, QStringLiteral("TKZBand"), true), FBandIndex(bandIndex)
{
    // The report cannot be found through a null owner, so it is set directly before the name is
    // taken from the table.
    SetOwnReport(report);
    SetName(ComponentName(bandIndex));
    TKZBand::SetToDefaults();
}

void TKZBand::SetToDefaults()
{
    TKZPrintable::SetToDefaults();
    FOnFirstPage = true;
    FOnLastPage = true;
    FForceNewPage = false;
    FAutoStretch = false;
    FAdjustBottoms = false;
}

void TKZBand::SelectAll()
{
    // Each object goes through SetSelected, so only objects not already selected raise the
    // report's count.
    SetSelected(true);
    for (const auto &object : FObjects)
        object->SetSelected(true);
}

QString TKZBand::Caption(int bandIndex)
{
    // Any index outside 0..BandCount-1 gives an empty string.
    if (bandIndex < 0 || bandIndex >= BandCount)
        return QString();
    return QString::fromLatin1(BandTable[bandIndex].caption);
}

QString TKZBand::ComponentName(int bandIndex)
{
    // Built once and shared: every load and save asks for these names many times.
    static const std::array<QString, BandCount> names = [] {
        std::array<QString, BandCount> built;
        for (int i = 0; i < BandCount; ++i)
            built[i] = QString::fromLatin1(BandTable[i].component);
        return built;
    }();
    if (bandIndex < 0 || bandIndex >= BandCount)
        return QString();
    return names[bandIndex];
}
