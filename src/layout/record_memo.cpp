#include "layout/record_memo.h"

#include "layout/reportstore.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <QBuffer>
#include <QSysInfo>
#include <QtEndian>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// The texts compared are mostly colours and font names: these compare
// inline, in two overlapping words, rather than through a library call.
[[gnu::always_inline]] inline bool SameUnits(const QChar *a, const QChar *b, qsizetype count)
{
    const auto *x = reinterpret_cast<const char *>(a);
    const auto *y = reinterpret_cast<const char *>(b);
    const size_t bytes = static_cast<size_t>(count) * sizeof(QChar);
    auto same = [&](auto word) {
        constexpr size_t n = sizeof(word);
        decltype(word) x0, x1, y0, y1;
        std::memcpy(&x0, x, n);
        std::memcpy(&x1, x + bytes - n, n);
        std::memcpy(&y0, y, n);
        std::memcpy(&y1, y + bytes - n, n);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    };
    if (bytes > 16)
        return std::memcmp(x, y, bytes) == 0;
    if (bytes >= 8)
        return same(uint64_t{});
    if (bytes >= 4)
        return same(uint32_t{});
    return bytes == 0 || same(uint16_t{});
}

// A property text as the memo keeps it. It holds a reference to the object's
// own buffer, so that the usual case, a property not set since, is told by
// the address alone: a buffer with two owners is copied before either
// changes it. Texts without a shared buffer (literals) are compared unit by
// unit.
class KeptText
{
public:
    KeptText(const QString &text)
        : m_text(text), m_units(m_text.constData()), m_size(m_text.size()),
          m_shared(m_text.data_ptr().d_ptr() != nullptr)
    {
    }

    [[gnu::always_inline]] bool operator==(const QString &now) const
    {
        if (now.size() != m_size)
            return false;
        const QChar *units = now.constData();
        return (units == m_units && m_shared) || SameUnits(m_units, units, m_size);
    }

private:
    QString m_text;
    const QChar *m_units;
    qsizetype m_size;
    bool m_shared;
};

// What the common part after its rectangle is made of. Text is
// `const QString &` for an object's present values and KeptText in a memo.
template <class Text> struct CommonInputs
{
    uint16_t Frame;
    int32_t PenStyle;
    int32_t PenWidth;
    int32_t HyperLinkType;
    Text HyperLink;
    Text Background; // the highlight's while it is on
    Text LineColor;

    auto Fields() const
    {
        return std::tie(Frame, PenStyle, PenWidth, HyperLinkType, HyperLink, Background, LineColor);
    }
};

// What a text part after its text is made of, the highlight's font and
// colour while it is on.
template <class Text> struct TextInputs
{
    int32_t FontSize;
    int32_t FontStyle;
    int32_t FontCharset;
    Text FontName;
    int32_t Angle;
    int32_t TextIndent;
    int32_t Align;
    int32_t VertAlign;
    bool WordWrap;
    Text Color;
    // Templates of older engines fall back to a colour index when the colour is blank.
    bool OlderTemplate;
    int32_t ColorIndex;

    auto Fields() const
    {
        return std::tie(FontSize, FontStyle, FontCharset, FontName, Angle, TextIndent, Align,
                        VertAlign, WordWrap, Color, OlderTemplate, ColorIndex);
    }
};

using PresentCommon = CommonInputs<const QString &>;
using PresentText = TextInputs<const QString &>;

PresentCommon CommonInputsOf(const TKZPrintable &o)
{
    return {o.Frame(),     o.PenStyle(),
            o.PenWidth(),  o.HyperLinkType(),
            o.HyperLink(), o.IsHighlighted() ? o.HighlightBackgroundColor() : o.BackgroundColor(),
            o.LineColor()};
}

PresentText TextInputsOf(const TKZLabel &label)
{
    const bool hi = label.IsHighlighted();
    const TROZedazi *report = label.OwnReport();
    return {hi ? label.HighlightFontSize() : label.FontSize(),
            hi ? label.HighlightFontStyle() : label.FontStyle(),
            label.FontCharset(),
            hi ? label.HighlightFontName() : label.FontName(),
            label.TextAngle(),
            label.TextIndent(),
            label.Align(),
            label.VertAlign(),
            label.WordWrap(),
            hi ? label.HighlightForegroundColor() : label.ForegroundColor(),
            report && report->MajorVersion() < 3,
            hi ? label.HighlightFontColor() : label.FontColor()};
}

CommonPart MakeCommonPart(const PresentCommon &in, const TRect &rect)
{
    CommonPart part;
    part.Rect = RecordRect::From(rect);
    part.Frame = in.Frame;
    part.PenStyle = in.PenStyle;
    part.PenWidth = in.PenWidth;
    part.HyperLinkType = in.HyperLinkType;
    part.HyperLink = in.HyperLink;
    part.BackgroundColor = ColorValueOf(in.Background);
    part.LineColor = ColorValueOf(in.LineColor);
    return part;
}

TextPart MakeTextPart(const PresentText &in, const QString &text)
{
    TextPart part;
    part.Text = text;
    part.FontSize = in.FontSize;
    part.FontStyle = in.FontStyle;
    part.FontCharset = in.FontCharset;
    part.FontName = in.FontName;
    part.Angle = ((in.Angle % 360) + 360) % 360;
    part.TextIndent = in.TextIndent;
    part.Align = in.Align;
    part.VertAlign = in.VertAlign;
    part.WordWrap = in.WordWrap;
    part.ForegroundColor = ColorValueOf(in.Color);
    if (in.OlderTemplate && in.Color.trimmed().isEmpty())
        part.ForegroundColor = LegacyIndexColorValue(in.ColorIndex);
    return part;
}

// Bytes written again after every rectangle or text: short ones, the usual
// case, lie in a room of a fixed size and are copied whole with it.
class RepeatedBytes
{
public:
    static constexpr size_t Room = 64;

    void Assign(const QByteArray &bytes)
    {
        m_size = static_cast<size_t>(bytes.size());
        m_long = m_size > Room ? bytes : QByteArray();
        if (m_size <= Room)
            std::memcpy(m_short.data(), bytes.constData(), m_size);
    }
    size_t Size() const { return m_size; }
    // Writes lead (leadSize bytes made by fillLead) and the bytes in one piece.
    template <class FillLead>
    void WriteAfter(StoreWriter &w, size_t leadSize, FillLead fillLead) const
    {
        if (m_size <= Room) {
            if (char *at = w.Room(leadSize + m_size, Room - m_size)) {
                fillLead(at);
                std::memcpy(at + leadSize, m_short.data(), Room);
                return;
            }
        }
        QByteArray lead(static_cast<qsizetype>(leadSize), Qt::Uninitialized);
        fillLead(lead.data());
        w.WriteBytes(lead);
        w.WriteBytes(m_size <= Room ? m_short.data() : m_long.constData(),
                     static_cast<int64_t>(m_size));
    }

private:
    std::array<char, Room> m_short{};
    QByteArray m_long;
    size_t m_size = 0;
};

class RecordPartsMemo final : public ObjectWriterMemo
{
public:
    // The kind follows from the class, which never changes, and from where
    // the object is placed.
    std::optional<int32_t> Kind;
    const TKZComponent *KindOwner = nullptr;
    const TROZedazi *KindReport = nullptr;

    std::optional<CommonInputs<KeptText>> CommonMadeOf;
    RepeatedBytes CommonTail; // the common part after its rectangle
    std::optional<TextInputs<KeptText>> TextMadeOf;
    RepeatedBytes TextTail; // a text part after its text
};

// Only this file gives objects a memo, so the one an object has is ours.
RecordPartsMemo &MemoOf(TKZPrintable &object)
{
    if (ObjectWriterMemo *memo = object.WriterMemo())
        return static_cast<RecordPartsMemo &>(*memo);
    auto memo = std::make_unique<RecordPartsMemo>();
    RecordPartsMemo &made = *memo;
    object.SetWriterMemo(std::move(memo));
    return made;
}

template <class Inputs, class Present>
bool Matches(const std::optional<Inputs> &kept, const Present &present)
{
    return kept && kept->Fields() == present.Fields();
}

template <class Inputs, class Present> Inputs Keep(const Present &present)
{
    // Braces, not make_from_tuple: clang makes no aggregate from parentheses.
    return std::apply([](const auto &...fields) { return Inputs{fields...}; }, present.Fields());
}

// The bytes a writer of the store writes, made in memory: the memo's bytes
// come from the same writers as every other record's.
template <class Write> QByteArray BytesWritten(Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    StoreWriter w(buffer);
    write(w);
    buffer.close();
    return bytes;
}

constexpr qsizetype RectBytes = 16;

void FillRect(char *at, const TRect &r)
{
    qToLittleEndian<int32_t>(r.Left, at);
    qToLittleEndian<int32_t>(r.Right, at + 4);
    qToLittleEndian<int32_t>(r.Top, at + 8);
    qToLittleEndian<int32_t>(r.Bottom, at + 12);
}

// A string as StoreWriter::WriteString writes it.
void FillString(char *at, const QString &text)
{
    qToLittleEndian<int32_t>(static_cast<int32_t>(text.size()), at);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(at + 4, text.constData(), text.size() * sizeof(QChar));
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian(text.at(i).unicode(), at + 4 + 2 * i);
}

} // namespace

CommonPart CommonPartOf(const TKZPrintable &object, const TRect &rect)
{
    return MakeCommonPart(CommonInputsOf(object), rect);
}

TextPart TextPartOf(const TKZLabel &label, const QString &text)
{
    return MakeTextPart(TextInputsOf(label), text);
}

void WriteCommonPartOf(StoreWriter &w, TKZPrintable &object, const TRect &rect)
{
    RecordPartsMemo &memo = MemoOf(object);
    const PresentCommon present = CommonInputsOf(object);
    if (!Matches(memo.CommonMadeOf, present)) {
        memo.CommonMadeOf.reset();
        const CommonPart part = MakeCommonPart(present, rect);
        memo.CommonTail.Assign(
            BytesWritten([&](StoreWriter &m) { WriteCommonPart(m, part); }).sliced(RectBytes));
        memo.CommonMadeOf = Keep<CommonInputs<KeptText>>(present);
    }
    memo.CommonTail.WriteAfter(w, RectBytes, [&](char *at) { FillRect(at, rect); });
}

void WriteTextPartOf(StoreWriter &w, TKZLabel &label, const QString &text)
{
    const size_t textBytes = 4 + text.size() * sizeof(QChar);
    if (text.isEmpty()) {
        w.WriteString(text);
        return;
    }
    RecordPartsMemo &memo = MemoOf(label);
    const PresentText present = TextInputsOf(label);
    if (!Matches(memo.TextMadeOf, present)) {
        memo.TextMadeOf.reset();
        const TextPart part = MakeTextPart(present, text);
        memo.TextTail.Assign(
            BytesWritten([&](StoreWriter &m) { WriteTextPart(m, part); }).sliced(textBytes));
        memo.TextMadeOf = Keep<TextInputs<KeptText>>(present);
    }
    memo.TextTail.WriteAfter(w, textBytes, [&](char *at) { FillString(at, text); });
}

int32_t RecordKindForWriting(TKZPrintable &object)
{
    RecordPartsMemo &memo = MemoOf(object);
    if (!memo.Kind || memo.KindOwner != object.Owner() || memo.KindReport != object.OwnReport()) {
        memo.Kind = RecordKindOf(object);
        memo.KindOwner = object.Owner();
        memo.KindReport = object.OwnReport();
    }
    return *memo.Kind;
}
