#include "layout/reportstore.h"

#include "layout/record_memo.h"
#include "model/colors.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/device_metrics.h"

#include <array>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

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

namespace {
constexpr int32_t BandFamily = -1;

int32_t FamilyOf(const TKZPrintable &object)
{
    if (dynamic_cast<const TKZBand *>(&object))
        return BandFamily;
    if (dynamic_cast<const TKZLabel *>(&object))
        return RecordKind::Text;
    if (dynamic_cast<const TKZImage *>(&object))
        return RecordKind::Picture;
    if (dynamic_cast<const TKZShape *>(&object))
        return RecordKind::Shape;
    if (dynamic_cast<const TKZCheckbox *>(&object))
        return RecordKind::CheckBox;
    return RecordKind::Plain;
}

// The family follows from the class alone, and a report has a handful of
// classes against a record per object: remember it per class. The classes
// are told apart by the address of their type information, which needs no
// name comparison; a class met under a second address is merely looked up again.
using KnownFamily = std::pair<const std::type_info *, int32_t>;
// Objects of one class usually follow each other: the last one is asked first.
thread_local KnownFamily g_lastFamily{nullptr, 0};

// Kept out of line so that the usual case, the class asked last, saves and
// restores no registers for the list walk.
[[gnu::noinline]] int32_t LookUpFamily(const TKZPrintable &object, const std::type_info *type)
{
    thread_local std::vector<KnownFamily> known;
    for (const auto &entry : known) {
        if (entry.first == type) {
            g_lastFamily = entry;
            return entry.second;
        }
    }
    const int32_t family = FamilyOf(object);
    known.emplace_back(type, family);
    g_lastFamily = known.back();
    return family;
}

inline int32_t CachedFamilyOf(const TKZPrintable &object)
{
    const std::type_info *type = &typeid(object);
    if (g_lastFamily.first == type)
        return g_lastFamily.second;
    return LookUpFamily(object, type);
}
} // namespace

TKZLabel *AsLabel(TKZPrintable &object)
{
    return CachedFamilyOf(object) == RecordKind::Text ? static_cast<TKZLabel *>(&object) : nullptr;
}

const TKZLabel *AsLabel(const TKZPrintable &object)
{
    return CachedFamilyOf(object) == RecordKind::Text ? static_cast<const TKZLabel *>(&object)
                                                      : nullptr;
}

TKZImage *AsImage(TKZPrintable &object)
{
    return CachedFamilyOf(object) == RecordKind::Picture ? static_cast<TKZImage *>(&object)
                                                         : nullptr;
}

int32_t RecordKindOf(const TKZPrintable &object)
{
    const int32_t kind = CachedFamilyOf(object);
    if (kind == BandFamily)
        return static_cast<const TKZBand &>(object).BandIndex();
    if (kind != RecordKind::Plain && object.IsPageLevel())
        return kind + RecordKind::PageLevelOffset;
    return kind;
}

namespace {
StoreWriter *g_currentWrite = nullptr;

// Objects writing themselves find the writer here instead of looking up
// their report's store for every part.
class RecordWriteScope
{
public:
    explicit RecordWriteScope(StoreWriter &writer) : m_previous(g_currentWrite)
    {
        g_currentWrite = &writer;
    }
    ~RecordWriteScope() { g_currentWrite = m_previous; }
    RecordWriteScope(const RecordWriteScope &) = delete;
    RecordWriteScope &operator=(const RecordWriteScope &) = delete;

private:
    StoreWriter *m_previous;
};
} // namespace

StoreWriter *CurrentRecordWrite()
{
    return g_currentWrite;
}

void WriteObjectRecord(TROZedazi &report, TKZPrintable &object, const TRect &rect)
{
    // Writing needs none of the reading settings that StoreOf brings up to
    // date on an open store; readers take the store through it.
    PageStore &store = report.Store ? *report.Store : RequireStore(report);
    StoreWriter w = store.Writer();
    const int64_t start = w.Pos();
    w.WriteInt32(RecordKindForWriting(object));
    object.SetObjectState(osWriting);
    TRect out = rect;
    bool visible = true;
    {
        RecordWriteScope scope(w);
        object.Draw(nullptr, out, visible);
    }
    object.SetObjectState(osInactive);

    // The record itself decides: the visible byte and the left edge after it.
    if (w.WrittenByte(start + 4))
        store.AddLeftEdge(w.WrittenInt32(start + 5));
    store.FlushIfLarge();
}

namespace {
int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// "#RRGGBB" as the model stores it; anything else takes the general parser.
std::optional<uint32_t> PlainColorValue(const QString &color)
{
    if (color.size() != 7 || color[0] != u'#')
        return std::nullopt;
    uint32_t rgb = 0;
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigitValue(color[1 + 2 * i].unicode());
        const int low = HexDigitValue(color[2 + 2 * i].unicode());
        if (high < 0 || low < 0)
            return std::nullopt;
        rgb |= static_cast<uint32_t>(high * 16 + low) << (8 * i);
    }
    return rgb;
}
// A report's records carry a handful of colours over and over: the last
// "#RRGGBB" texts met are remembered with their values.
struct KnownColor
{
    std::array<char16_t, 7> Text{};
    uint32_t Value = 0;
};
thread_local std::array<KnownColor, 4> g_knownColors;
thread_local size_t g_nextKnownColor = 0;

std::optional<uint32_t> KnownColorValue(const QString &color)
{
    // Only "#RRGGBB" texts are remembered; an empty slot never matches one.
    if (color.size() != 7 || color.front() != u'#')
        return std::nullopt;
    for (const KnownColor &known : g_knownColors)
        if (std::memcmp(known.Text.data(), color.constData(), sizeof(known.Text)) == 0)
            return known.Value;
    return std::nullopt;
}

void RememberColorValue(const QString &color, uint32_t value)
{
    KnownColor &slot = g_knownColors[g_nextKnownColor];
    g_nextKnownColor = (g_nextKnownColor + 1) % g_knownColors.size();
    std::memcpy(slot.Text.data(), color.constData(), sizeof(slot.Text));
    slot.Value = value;
}
} // namespace

// Every object record carries colours both ways, so these avoid the general
// string parsing and formatting of the model for the usual "#RRGGBB".
uint32_t ColorValueOf(const QString &color)
{
    if (const auto known = KnownColorValue(color))
        return *known;
    if (const auto plain = PlainColorValue(color)) {
        RememberColorValue(color, *plain);
        return *plain;
    }
    if (color.isEmpty())
        return NoColorValue;
    return color.trimmed().isEmpty() ? NoColorValue : ColorToRgbValue(color);
}

namespace {
QString HexColorText(uint32_t value)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    QString text(7, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    out[0] = u'#';
    for (int i = 0; i < 3; ++i) {
        const uint32_t byte = (value >> (8 * i)) & 0xFF;
        out[1 + 2 * i] = Digits[byte >> 4];
        out[2 + 2 * i] = Digits[byte & 0xF];
    }
    return text;
}
} // namespace

// A page holds few colours, so the last texts made are shared rather than
// built again for every record read back.
QString ColorStringOf(uint32_t value)
{
    if (value == NoColorValue)
        return QString();
    struct Made
    {
        uint32_t Value = NoColorValue;
        QString Text;
    };
    thread_local std::array<Made, 4> made;
    thread_local size_t next = 0;
    for (const Made &m : made)
        if (m.Value == value)
            return m.Text;
    Made &slot = made[next];
    next = (next + 1) % made.size();
    slot.Value = value;
    slot.Text = HexColorText(value);
    return slot.Text;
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
