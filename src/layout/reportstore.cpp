#include "layout/reportstore.h"

#include "model/colors.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/device_metrics.h"

namespace {
RecordReadContext *g_currentRead = nullptr;
} // namespace

PageStore *StoreOf(TROZedazi &report)
{
    if (!report.Store && report.Stream) {
        report.Store =
            PageStore::Adopt(report.Stream, report.PageFile, report.Stream->isWritable());
    }
    if (!report.Store)
        return nullptr;
    if (report.Store->IsWritable()) {
        report.Store->SetRecordVariant(StoreVariant::Current());
    } else {
        report.Store->SetRecordVariant(
            StoreVariant::ForEngineVersion(report.MajorVersion(), report.MiniVersion(),
                                           report.MicroVersion(), report.NanoVersion()));
    }
    report.Store->SetRecordedDensity(report.LoadedScreenPixelsPerInchX(),
                                     report.LoadedScreenPixelsPerInchY());
    return report.Store.get();
}

PageStore &RequireStore(TROZedazi &report)
{
    PageStore *store = StoreOf(report);
    if (!store)
        ThrowInvalidFileStructure();
    return *store;
}

int32_t RecordKindOf(const TKZPrintable &object)
{
    if (const auto *band = dynamic_cast<const TKZBand *>(&object))
        return band->BandIndex();
    int32_t kind = RecordKind::Plain;
    if (dynamic_cast<const TKZLabel *>(&object))
        kind = RecordKind::Text;
    else if (dynamic_cast<const TKZImage *>(&object))
        kind = RecordKind::Picture;
    else if (dynamic_cast<const TKZShape *>(&object))
        kind = RecordKind::Shape;
    else if (dynamic_cast<const TKZCheckbox *>(&object))
        kind = RecordKind::CheckBox;
    if (kind != RecordKind::Plain && object.IsPageLevel())
        kind += RecordKind::PageLevelOffset;
    return kind;
}

void WriteObjectRecord(TROZedazi &report, TKZPrintable &object, const TRect &rect)
{
    PageStore &store = RequireStore(report);
    StoreWriter w = store.Writer();
    const int64_t start = w.Pos();
    w.WriteInt32(RecordKindOf(object));
    object.SetObjectState(osWriting);
    TRect out = rect;
    bool visible = true;
    object.Draw(nullptr, out, visible);
    object.SetObjectState(osInactive);

    // The record itself decides: the visible byte and the left edge after it.
    if (w.WrittenByte(start + 4))
        store.AddLeftEdge(w.WrittenInt32(start + 5));
    store.FlushIfLarge();
}

uint32_t ColorValueOf(const QString &color)
{
    return color.trimmed().isEmpty() ? NoColorValue : ColorToRgbValue(color);
}

QString ColorStringOf(uint32_t value)
{
    return value == NoColorValue ? QString() : ColorFromRgbValue(value);
}

RecordReadContext *CurrentRecordRead()
{
    return g_currentRead;
}

RecordReadScope::RecordReadScope(StoreReader &reader, DensityScale scale)
    : m_context{&reader, scale}, m_previous(g_currentRead)
{
    g_currentRead = &m_context;
}

RecordReadScope::~RecordReadScope()
{
    g_currentRead = m_previous;
}

DensityScale ScaleForReading(PageStore &store)
{
    return store.ScaleTo(ScreenPixelsPerInchX(), ScreenPixelsPerInchY());
}
