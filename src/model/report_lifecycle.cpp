/*
 * Manages the lifetime of a TROZedazi report: resetting it to defaults, deep-copying another
 * report, preparing a run, ending it, and finding or naming its objects. Init either opens a
 * static report's template file read-only or converts millimetre geometry to pixels, prepares
 * aggregates and creates a truncated page file. Unload releases the store and stream and deletes
 * that page file. Assign copies every table property and then rebuilds the objects by class name.
 * CompNameCreate and FindReportObject both scan the top-level objects and every band's objects,
 * matching names case-insensitively.
 */
#include "model/class_registry.h"
#include "model/engine_state.h"
#include "model/printables.h"
#include "model/properties.h"
#include "model/screen.h"
#include "model/trozedazi.h"
#include "platform/errors.h"
#include "platform/rounding.h"

#include <QFile>
#include <vector>

// The version numbers come from parsing EngineOwnVersion. The loaded pixels-per-inch are taken
// from the process-wide screen metrics as they are at this call.
void TROZedazi::SetToDefaults()
{
    DataList.reset();
    StaticPassword.clear();
    FEnableColumns = true;
    FSelectPrinter = false;
    FLandscape = false;
    FClearMargins = true;
    FRecordsPerPage = 0;
    FColumns = 1;
    FColumnSpaceMM = 0;
    FColumnSpace = 0;
    FDescription.clear();
    FPrinterName.clear();
    FGroupExpression.clear();
    FFontName = QStringLiteral("Arial");
    FFontCharset = 1;
    FDataSourceType = dstBDE;
    FDBName.clear();
    FDSName.clear();
    FSortOrder.clear();
    FFilter.clear();
    FDocTitle = QStringLiteral("roZedazi");
    FDrawBool = false;
    FPrintIfBlank = false;
    FDBUserName.clear();
    FDBPassword.clear();
    // FParameters must already exist here; Clear installs a fresh list before it calls this
    // method.
    FParameters->Clear();
    FSubgroupExpression1.clear();
    FSubgroupExpression2.clear();
    FAuthor.clear();
    FChangedBy.clear();
    FEngineVersion = EngineOwnVersion;
    const auto numbers = ParseEngineVersion(FEngineVersion);
    SetVersionNumbers(numbers[0], numbers[1], numbers[2], numbers[3]);
    FFormat = QStringLiteral("Text");
    FPaperSizeName.clear();
    FPaperSourceName.clear();
    FDuplexMode = 0;
    FLoadedScreenPixelsPerInchX = ScreenMetrics::ScreenPixelsPerInchX();
    FLoadedScreenPixelsPerInchY = ScreenMetrics::ScreenPixelsPerInchY();
}

namespace {
// Each object is recreated by class name under `to`, assigned from the source and given the
// source's name. A class MakeObject cannot create is skipped silently, so the copy can end up with
// fewer objects than the source.
void CopyObjects(const TKZObjectList &from, TKZComponent &to)
{
    for (const auto &source : from) {
        auto copy = MakeObject(source->ClassName(), &to);
        if (!copy)
            continue;
        copy->Assign(*source);
        copy->SetName(source->Name());
        to.OwnedObjects()->Add(std::move(copy));
    }
}
} // namespace

// Only another TROZedazi is accepted; any other type, or assigning a report to itself, leaves this
// report unchanged.
void TROZedazi::Assign(const TKZPersistent &Source)
{
    const auto *source = dynamic_cast<const TROZedazi *>(&Source);
    if (!source || source == this)
        return;
    BeginUpdate();
    {
        LoadContextScope copying(this, -1);
        // Factors first, so that the margin setters mirror pixels as the source did.
        SetScreenPixInMM(source->FScreenPixInMMx, source->FScreenPixInMMy);
        SetLoadedScreenPixelsPerInch(source->FLoadedScreenPixelsPerInchX,
                                     source->FLoadedScreenPixelsPerInchY);
        // The table is looked up by this object's class name, and each property is read from the
        // source and written here in declaration order.
        for (const PropertyInfo &info : PropertiesOf(ClassName()))
            info.Set(*this, info.Get(*source));
        FParameters->Assign(*source->FParameters);
        StaticPassword = source->StaticPassword;
        TemplateFileName = source->TemplateFileName;
        SetVersionNumbers(source->FMajorVersion, source->FMiniVersion, source->FMicroVersion,
                          source->FNanoVersion);

        // Existing objects are destroyed first, so the result holds only the source's objects and
        // is not a merge.
        DestroyAllObjects();
        CopyObjects(source->FObjects, *this);
        // Band i is copied from the source's band i, relying on both reports holding BandCount
        // bands in the same order.
        for (int i = 0; i < BandCount; ++i) {
            FBands[i]->Assign(*source->FBands[i]);
            CopyObjects(source->FBands[i]->Objects(), *FBands[i]);
        }
        FSelCount = 0;
    }
    EndUpdate();
    // These run after EndUpdate, on the fully copied report. Setting the modified flag last leaves
    // it mirroring the source rather than whatever the earlier setters left.
    SetEnableColumns(source->FEnableColumns);
    SetModified(source->FModified);
}

// Both paths throw EngineError with the system's error text when the file cannot be opened, and
// they do so before the store or stream is touched. The millimetre-to-pixel factors are used only
// on the non-static path.
void TROZedazi::Init(double ScreenPixInMMx, double ScreenPixInMMy, const QString &PageFile)
{
    if (Static) {
        auto file = std::make_shared<QFile>(TemplateFileName);
        if (!file->open(QIODevice::ReadOnly))
            throw EngineError(QStringLiteral("Cannot open file \"%1\". %2")
                                  .arg(TemplateFileName, file->errorString()));
        // A store over the stream of an earlier run would read and write that one.
        Store.reset();
        Stream = std::move(file);
        // Clearing PageFile keeps Unload from deleting the template file that this path opened.
        this->PageFile.clear();
        InPreview = true;
        return;
    }
    InitDataSource();

    SetScreenPixInMM(ScreenPixInMMx, ScreenPixInMMy);
    RecomputeMarginPixels();
    for (const auto &band : FBands) {
        // For example, a 20 mm band at 96 DPI gives 20 × 3.7795 = 75.59, which rounds to 76
        // pixels; exact halves go to the even neighbour.
        band->FHeightPix = RoundHalfEven(static_cast<double>(band->HeightMM()) * ScreenPixInMMy);
        for (const auto &object : band->Objects())
            object->RecomputePixels(ScreenPixInMMx, ScreenPixInMMy);
    }
    for (const auto &object : FObjects)
        object->RecomputePixels(ScreenPixInMMx, ScreenPixInMMy);

    QStringList fields;
    GetFieldList(fields);
    for (const QString &field : fields)
        PrepareAggregates(field);

    CurrentPage = 1;
    auto file = std::make_shared<QFile>(PageFile);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EngineError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(PageFile, file->errorString()));
    // The previous store is dropped for the same reason as on the static path.
    Store.reset();
    Stream = std::move(file);
    this->PageFile = PageFile;
    InPreview = true;
}

// GroupLevel in GetWarnings reads the three group pointers to tell whether a level has statistics.
void TROZedazi::FreeTempResources()
{
    Group1Stats.reset();
    Group2Stats.reset();
    Group3Stats.reset();
    PageStats.reset();
    SummaryStats.reset();
}

void TROZedazi::Unload()
{
    Visible = false;
    // The store is released before the stream it works over.
    Store.reset();
    Stream.reset();
    if (Dataset) {
        // The count stays that of the records the report was formatted from.
        RecordCount.SettleOrZero();
        RemoveSortAndFilter();
    }
    // The file is deleted only when a name was set and the file still exists. A static run has no
    // page file name, so its template is never removed.
    if (!PageFile.isEmpty() && QFile::exists(PageFile))
        QFile::remove(PageFile);
    InPreview = false;
}

// The parameter list is replaced before SetToDefaults, which calls Clear on it. The report ends up
// marked modified.
void TROZedazi::Clear()
{
    DeSelectAll();
    DestroyAllObjects();
    FParameters = std::make_unique<TkzParamList>(this);
    SetToDefaults();
    SetModified(true);
}

// The report counts as empty with at most one top-level object, no objects in any band, and at
// most one object in the page footer.
bool TROZedazi::IsEmpty() const
{
    if (FObjects.Count() > 1)
        return false;
    for (int i = 0; i < BandCount; ++i) {
        const int count = FBands[i]->Objects().Count();
        if (count > (i == biPageFooter ? 1 : 0))
            return false;
    }
    return true;
}

void TROZedazi::SelectAll()
{
    for (const auto &object : FObjects)
        object->SetSelected(true);
    for (const auto &band : FBands)
        band->SelectAll();
}

void TROZedazi::DeSelectAll()
{
    for (const auto &object : FObjects)
        object->SetSelected(false);
    for (const auto &band : FBands) {
        band->SetSelected(false);
        for (const auto &object : band->Objects())
            object->SetSelected(false);
    }
}

// The result is basicname followed by the lowest positive number not already used after that
// prefix (compared case-insensitively). With "Label1" and "label3" present, basicname "Label"
// gives "Label2".
QString TROZedazi::CompNameCreate(const QString &basicname) const
{
    // Marks the numbers already used after basicname in one pass, so that
    // loading a template with thousands of objects stays quadratic at worst.
    std::vector<bool> used(1);
    auto mark = [&](const QString &name) {
        if (name.size() <= basicname.size() || !name.startsWith(basicname, Qt::CaseInsensitive))
            return;
        const QStringView digits = QStringView(name).mid(basicname.size());
        // Suffixes with a leading zero or more than nine digits are ignored, so "Label01" does not
        // claim 1. The length check below also rejects forms such as "Label+5".
        if (digits.front() == u'0' || digits.size() > 9)
            return;
        bool ok = false;
        const int number = digits.toInt(&ok);
        if (!ok || number < 1 || digits.size() != QString::number(number).size())
            return;
        // A number more than about a million beyond the table's current size is not marked, which
        // bounds the memory the table can take.
        if (static_cast<size_t>(number) < used.size() + 1024 * 1024) {
            if (static_cast<size_t>(number) >= used.size())
                used.resize(number + 1);
            used[number] = true;
        }
    };
    for (const auto &object : FObjects)
        mark(object->Name());
    for (const auto &band : FBands) {
        if (band) {
            for (const auto &object : band->Objects())
                mark(object->Name());
        }
    }
    // n is the first unmarked number from 1, or used.size() when every slot is taken.
    size_t n = 1;
    while (n < used.size() && used[n])
        ++n;
    return basicname + QString::number(n);
}

// Top-level objects are searched first, then each band's own name before its objects. The first
// match wins, so a top-level object hides a band object of the same name.
TKZComponent *TROZedazi::FindReportObject(const QString &Name) const
{
    auto find = [&Name](const TKZObjectList &objects) -> TKZComponent * {
        for (const auto &object : objects) {
            if (object->Name().compare(Name, Qt::CaseInsensitive) == 0)
                return object.get();
        }
        return nullptr;
    };
    if (TKZComponent *hit = find(FObjects))
        return hit;
    for (const auto &band : FBands) {
        if (band->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return band.get();
        if (TKZComponent *hit = find(band->Objects()))
            return hit;
    }
    return nullptr;
}
