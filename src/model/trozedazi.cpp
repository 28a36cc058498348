/*
 * Implements the report's construction and teardown, its property setters, change notification and
 * band geometry. The constructor builds the parameter list and applies defaults. It then reads the
 * screen metrics before deriving margin pixels and the bands from them, so the metric reads must
 * come first. Most setters go through SetAndMark or SetMarginMM, which skip equal values and
 * otherwise call SetModified. SetModified reports a change through OnChange only while no
 * BeginUpdate lock is held. Setters tied to the data source call DeactivateDS before storing, so
 * an active source is not left running under changed settings.
 */
#include "model/trozedazi.h"

#include "model/engine_state.h"
#include "model/printables.h"
#include "model/screen.h"
#include "platform/errors.h"
#include "platform/geometry.h"
#include "platform/input_limits.h"
#include "platform/rounding.h"

#include <QFile>

TROZedazi::TROZedazi(TKZComponent *)
{
    Visible = false;
    Static = false;
    InPreview = false;
    FParameters = std::make_unique<TkzParamList>(this);
    // SetToDefaults runs before anything below; the screen factors, page size, margins and bands
    // are all set after it.
    SetToDefaults();
    // The pixel-per-mm factors must be in place before RecomputeMarginPixels and CreateBands,
    // which both convert millimetres with them.
    FScreenPixInMMx = ScreenMetrics::ScreenPixInMMx();
    FScreenPixInMMy = ScreenMetrics::ScreenPixInMMy();
    FLoadedScreenPixelsPerInchX = ScreenMetrics::ScreenPixelsPerInchX();
    FLoadedScreenPixelsPerInchY = ScreenMetrics::ScreenPixelsPerInchY();
    const QSize page = ScreenMetrics::DefaultPageSizePix();
    FWidthPix = page.width();
    FHeightPix = page.height();
    // Each margin starts at 14 mm; with 96/25.4 pixels per mm that is about 52.9, stored as 53
    // pixels.
    FLeftMarginMM = FRightMarginMM = FTopMarginMM = FBottomMarginMM = 14.0f;
    RecomputeMarginPixels();
    CreateBands();
    // Cleared last, so the new report starts unmodified whatever the setup steps above marked.
    FModified = false;
}

TROZedazi::~TROZedazi()
{
    // OnDestroy runs before any object is destroyed, so the handler still sees the whole report.
    if (OnDestroy)
        OnDestroy(*this);
    // Page and band objects are cleared while every band still exists; the bands themselves are
    // released afterwards.
    DestroyAllObjects();
    for (auto &band : FBands)
        band.reset();
}

void TROZedazi::CreateBands()
{
    // The default height comes in pixels and is turned into millimetres with the vertical factor,
    // because bands take their height through SetHeightMM.
    const double bandHeightMM = ScreenMetrics::DefaultBandHeightPix() / FScreenPixInMMy;
    for (int i = 0; i < BandCount; ++i) {
        auto band = std::make_unique<TKZBand>(this, i);
        // The report title band gets 2 mm more than the other bands.
        band->SetHeightMM(static_cast<float>(bandHeightMM + (i == biReportTitle ? 2.0 : 0.0)));
        // Only the report title, column header, data and page footer bands start visible.
        band->SetVisible(i == biReportTitle || i == biColumnHeader || i == biData ||
                         i == biPageFooter);
        // The page header is left off the first page, the report title off the last page, and only
        // the data band stretches automatically.
        if (i == biPageHeader)
            band->SetOnFirstPage(false);
        if (i == biReportTitle)
            band->SetOnLastPage(false);
        if (i == biData)
            band->SetAutoStretch(true);
        FBands[i] = std::move(band);
    }
}

void TROZedazi::DestroyAllObjects()
{
    // Page-level objects go first, then the objects of each band; a band slot that is still empty
    // is skipped.
    FObjects.Clear();
    for (auto &band : FBands) {
        if (band)
            band->Objects().Clear();
    }
}

// ---- setters ----

template <class T> void TROZedazi::SetAndMark(T &field, const T &value)
{
    // Equal values return early, so setting a property to its current value neither marks the
    // report nor fires OnChange.
    if (field == value)
        return;
    field = value;
    SetModified(true);
}

void TROZedazi::SetEnableColumns(bool value)
{
    SetAndMark(FEnableColumns, value);
}

void TROZedazi::SetSelectPrinter(bool value)
{
    SetAndMark(FSelectPrinter, value);
}

void TROZedazi::SetLandscape(bool value)
{
    SetAndMark(FLandscape, value);
}

void TROZedazi::SetClearMargins(bool value)
{
    SetAndMark(FClearMargins, value);
}

void TROZedazi::SetRecordsPerPage(int32_t value)
{
    SetAndMark(FRecordsPerPage, value);
}

void TROZedazi::SetColumns(int32_t value)
{
    // Clamped to at least 1 because BandWidth divides by the column count; SetColumns(0) or a
    // negative value stores 1.
    SetAndMark(FColumns, std::max<int32_t>(1, value));
}

void TROZedazi::SetMarginMM(float &mm, int32_t &pix, float value, double factor)
{
    // The value passes through PlausiblePageMM before the pixel mirror is derived from it.
    value = PlausiblePageMM(value);
    const int32_t newPix = RoundHalfEven(static_cast<double>(value) * factor);
    // Marks the report when either the millimetres or the pixels changed. Setting the same margin
    // again after the screen factor changed therefore still refreshes the pixel value.
    if (mm == value && pix == newPix)
        return;
    mm = value;
    pix = newPix;
    SetModified(true);
}

void TROZedazi::SetLeftMarginMM(float value)
{
    SetMarginMM(FLeftMarginMM, FLeftMarginPix, value, FScreenPixInMMx);
}

void TROZedazi::SetRightMarginMM(float value)
{
    SetMarginMM(FRightMarginMM, FRightMarginPix, value, FScreenPixInMMx);
}

void TROZedazi::SetTopMarginMM(float value)
{
    SetMarginMM(FTopMarginMM, FTopMarginPix, value, FScreenPixInMMy);
}

void TROZedazi::SetBottomMarginMM(float value)
{
    SetMarginMM(FBottomMarginMM, FBottomMarginPix, value, FScreenPixInMMy);
}

void TROZedazi::SetColumnSpaceMM(float value)
{
    // Negative spacing is raised to 0 before the common margin path.
    SetMarginMM(FColumnSpaceMM, FColumnSpace, std::max(0.0f, value), FScreenPixInMMx);
}

void TROZedazi::RecomputeMarginPixels()
{
    // Rebuilds all five pixel mirrors from the stored millimetres without touching Modified;
    // horizontal values use the x factor, vertical ones the y factor.
    FLeftMarginPix = RoundHalfEven(static_cast<double>(FLeftMarginMM) * FScreenPixInMMx);
    FRightMarginPix = RoundHalfEven(static_cast<double>(FRightMarginMM) * FScreenPixInMMx);
    FTopMarginPix = RoundHalfEven(static_cast<double>(FTopMarginMM) * FScreenPixInMMy);
    FBottomMarginPix = RoundHalfEven(static_cast<double>(FBottomMarginMM) * FScreenPixInMMy);
    FColumnSpace = RoundHalfEven(static_cast<double>(FColumnSpaceMM) * FScreenPixInMMx);
}

void TROZedazi::SetDescription(const QString &value)
{
    SetAndMark(FDescription, value);
}

void TROZedazi::SetPrinterName(const QString &value)
{
    SetAndMark(FPrinterName, value);
}

void TROZedazi::SetGroupExpression(const QString &value)
{
    SetAndMark(FGroupExpression, value);
}

void TROZedazi::SetFontName(const QString &value)
{
    SetAndMark(FFontName, value);
}

void TROZedazi::SetFontCharset(int32_t value)
{
    SetAndMark(FFontCharset, value);
}

void TROZedazi::SetDataSourceType(TKZDataSourceType value)
{
    if (FDataSourceType == value)
        return;
    // The source is deactivated while the old type is still stored, and only then is the type
    // switched.
    DeactivateDS();
    FDataSourceType = value;
    if (IsListKind(value))
        FParameters->Clear();
    SetModified(true);
}

void TROZedazi::SetDBName(const QString &value)
{
    // The equality check comes before DeactivateDS, so an unchanged name never tears down an
    // active source.
    if (FDBName == value)
        return;
    DeactivateDS();
    SetAndMark(FDBName, value);
}

void TROZedazi::SetDSName(const QString &value)
{
    if (FDSName == value)
        return;
    DeactivateDS();
    SetAndMark(FDSName, value);
    // Runs after the new name is stored, so the parameters are rebuilt for the new data set.
    UpdateParams();
}

void TROZedazi::SetSortOrder(const QString &value)
{
    if (FSortOrder == value)
        return;
    // A list source sorts when it is activated, so the next activation must start afresh.
    if (IsListKind(FDataSourceType))
        DeactivateDS();
    SetAndMark(FSortOrder, value);
}

void TROZedazi::SetFilter(const QString &value)
{
    if (FFilter == value)
        return;
    // Only a list source is deactivated here; a database source stays active while the filter text
    // changes.
    if (IsListKind(FDataSourceType))
        DeactivateDS();
    SetAndMark(FFilter, value);
}

void TROZedazi::SetDocTitle(const QString &value)
{
    SetAndMark(FDocTitle, value);
}

void TROZedazi::SetDrawBool(bool value)
{
    SetAndMark(FDrawBool, value);
}

void TROZedazi::SetPrintIfBlank(bool value)
{
    SetAndMark(FPrintIfBlank, value);
}

void TROZedazi::SetDBUserName(const QString &value)
{
    if (FDBUserName == value)
        return;
    DeactivateDS();
    SetAndMark(FDBUserName, value);
}

void TROZedazi::SetDBPassword(const QString &value)
{
    if (FDBPassword == value)
        return;
    DeactivateDS();
    SetAndMark(FDBPassword, value);
}

void TROZedazi::SetSubgroupExpression1(const QString &value)
{
    SetAndMark(FSubgroupExpression1, value);
}

void TROZedazi::SetSubgroupExpression2(const QString &value)
{
    SetAndMark(FSubgroupExpression2, value);
}

void TROZedazi::SetAuthor(const QString &value)
{
    SetAndMark(FAuthor, value);
}

void TROZedazi::SetChangedBy(const QString &value)
{
    SetAndMark(FChangedBy, value);
}

std::array<int32_t, 4> TROZedazi::ParseEngineVersion(const QString &version)
{
    // These defaults stand when the text has fewer than two parts; "7" or a text with no '.'
    // returns 1, 0, 0, 0.
    std::array<int32_t, 4> numbers = {1, 0, 0, 0};
    // Every report set-up parses a version: the parts are views, not a list.
    std::array<QStringView, 3> leading;
    QStringView lastPart;
    // Ends as the index of the final part, which is the number of dots.
    int last = -1;
    for (QStringView part : QStringView(version).tokenize(QLatin1Char('.'))) {
        ++last;
        if (last < 3)
            leading[last] = part;
        lastPart = part;
    }
    if (last < 1)
        return numbers;
    auto read = [&](int place, QStringView text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // A part that is not an integer, such as an empty one between two dots, gives 0, or 1 in
        // the first place.
        numbers[place] = ok ? value : (place == 0 ? 1 : 0);
    };
    // Parts followed by a "." fill the first three places; the text after the
    // last "." fills its own place, when that is one of the four.
    for (int i = 0; i < last && i < 3; ++i)
        read(i, leading[i]);
    if (last <= 3)
        read(last, lastPart);
    return numbers;
}

void TROZedazi::SetEngineVersion(const QString &value)
{
    // The numbers are stored without marking Modified. They are refreshed even when the text is
    // unchanged; only a changed text marks the report.
    const auto numbers = ParseEngineVersion(value);
    SetVersionNumbers(numbers[0], numbers[1], numbers[2], numbers[3]);
    SetAndMark(FEngineVersion, value);
}

void TROZedazi::SetVersionNumbers(int32_t major, int32_t mini, int32_t micro, int32_t nano)
{
    FMajorVersion = major;
    FMiniVersion = mini;
    FMicroVersion = micro;
    FNanoVersion = nano;
}

void TROZedazi::SetFormat(const QString &value)
{
    // The value is normalised before SetAndMark, so setting "binary" while "Binary" is stored
    // changes nothing and does not mark the report.
    const bool binary = value.compare(QLatin1String("Binary"), Qt::CaseInsensitive) == 0;
    SetAndMark(FFormat, binary ? QStringLiteral("Binary") : QStringLiteral("Text"));
}

void TROZedazi::SetPaperSizeName(const QString &value)
{
    SetAndMark(FPaperSizeName, value);
}

void TROZedazi::SetPaperSourceName(const QString &value)
{
    SetAndMark(FPaperSourceName, value);
}

void TROZedazi::SetDuplexMode(int32_t value)
{
    SetAndMark(FDuplexMode, value);
}

void TROZedazi::SetScreenPixInMM(double x, double y)
{
    // This neither marks the report nor refreshes the pixel mirrors; margins keep their old pixel
    // values until they are set again.
    FScreenPixInMMx = x;
    FScreenPixInMMy = y;
}

void TROZedazi::SetLoadedScreenPixelsPerInch(int x, int y)
{
    FLoadedScreenPixelsPerInchX = x;
    FLoadedScreenPixelsPerInchY = y;
}

// ---- change notification ----

void TROZedazi::SetModified(bool value)
{
    if (FModified == value)
        return;
    FModified = value;
    // Only a real change of the flag reaches OnChange, and only while no BeginUpdate is pending. A
    // change made under the lock is not reported later, since EndUpdate only counts down.
    if (OnChange && FLockCount < 1)
        OnChange(*this);
}

void TROZedazi::BeginUpdate()
{
    // A negative count is treated as zero, so the first BeginUpdate always leaves the count at 1
    // or more.
    FLockCount = FLockCount < 0 ? 1 : FLockCount + 1;
}

void TROZedazi::EndUpdate()
{
    // The count never drops below zero, so an unmatched EndUpdate leaves it at 0.
    if (FLockCount > 0)
        --FLockCount;
}

// ---- geometry ----

void TROZedazi::Sizing(int32_t W, int32_t H)
{
    // Modified is saved and restored directly, not through SetModified, so resizing and
    // realignment neither mark the report nor fire OnChange.
    const bool wasModified = FModified;
    FWidthPix = W;
    FHeightPix = H;
    auto realign = [](const TKZObjectList &objects) {
        for (const auto &object : objects) {
            // Only labels aligned to their parent are aligned again; other objects keep their
            // positions.
            if (object->AlignToParent() && dynamic_cast<TKZLabel *>(object.get()))
                object->ApplyAlignment();
        }
    };
    realign(FObjects);
    for (const auto &band : FBands)
        realign(band->Objects());
    FModified = wasModified;
}

int32_t TROZedazi::BandWidth(int BandIndex) const
{
    // Example: a page 794 pixels wide with 53-pixel margins leaves 688.
    const int32_t width = FWidthPix - FLeftMarginPix - FRightMarginPix;
    if (BandIndex == biPageHeader || BandIndex == biReportTitle || BandIndex == biPageFooter)
        return width;
    // Other bands split that width into columns: with 2 columns and 19-pixel spacing, (688 - 19) /
    // 2 gives 334 after integer division.
    return (width - (FColumns - 1) * FColumnSpace) / FColumns;
}

TRect TROZedazi::BandRect(int BandIndex) const
{
    int top = FTopMarginPix;
    // A band's top is the top margin plus the heights of all visible bands with a lower index; the
    // band itself is placed even when it is hidden.
    for (int i = 0; i < BandIndex && i < BandCount; ++i) {
        if (FBands[i]->Visible())
            top += FBands[i]->HeightPix();
    }
    // An index outside the band range yields a zero-height rectangle at the stacked top.
    const int height =
        (BandIndex >= 0 && BandIndex < BandCount) ? FBands[BandIndex]->HeightPix() : 0;
    return TRect(FLeftMarginPix, top, FLeftMarginPix + BandWidth(BandIndex), top + height);
}
