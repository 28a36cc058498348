#include "layout/record_memo.h"

#include "layout/reportstore.h"
#include "model/printables.h"
#include "model/trozedazi.h"

#include <QBuffer>
#include <QtEndian>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// A property text as the memo keeps it. It holds a reference to the object's
// own buffer, so that the usual case, a property not set since, is told by
// the address alone: a buffer with two owners is copied before either
// changes it. Any other text is compared unit by unit.
class KeptText
{
public:
    KeptText(const QString &text) : m_text(text) {}

    bool operator==(const QString &now) const
    {
        if (m_text.size() != now.size())
            return false;
        if (m_text.isSharedWith(now) && m_text.constData() == now.constData())
            return true;
        return std::memcmp(m_text.constData(), now.constData(), now.size() * sizeof(QChar)) == 0;
    }

private:
    QString m_text;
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

class RecordPartsMemo final : public ObjectWriterMemo
{
public:
    std::optional<CommonInputs<KeptText>> CommonMadeOf;
    QByteArray CommonTail; // the common part after its rectangle
    std::optional<TextInputs<KeptText>> TextMadeOf;
    QByteArray TextTail; // a text part after its text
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
    return std::make_from_tuple<Inputs>(present.Fields());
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

void WriteRect(StoreWriter &w, const TRect &r)
{
    char bytes[RectBytes];
    qToLittleEndian<int32_t>(r.Left, bytes);
    qToLittleEndian<int32_t>(r.Right, bytes + 4);
    qToLittleEndian<int32_t>(r.Top, bytes + 8);
    qToLittleEndian<int32_t>(r.Bottom, bytes + 12);
    w.WriteBytes(bytes, RectBytes);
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
        memo.CommonTail =
            BytesWritten([&](StoreWriter &m) { WriteCommonPart(m, part); }).sliced(RectBytes);
        memo.CommonMadeOf = Keep<CommonInputs<KeptText>>(present);
    }
    WriteRect(w, rect);
    w.WriteBytes(memo.CommonTail.constData(), memo.CommonTail.size());
}

void WriteTextPartOf(StoreWriter &w, TKZLabel &label, const QString &text)
{
    w.WriteString(text);
    if (text.isEmpty())
        return;
    RecordPartsMemo &memo = MemoOf(label);
    const PresentText present = TextInputsOf(label);
    if (!Matches(memo.TextMadeOf, present)) {
        memo.TextMadeOf.reset();
        const TextPart part = MakeTextPart(present, text);
        const qsizetype textBytes = 4 + 2 * text.size();
        memo.TextTail =
            BytesWritten([&](StoreWriter &m) { WriteTextPart(m, part); }).sliced(textBytes);
        memo.TextMadeOf = Keep<TextInputs<KeptText>>(present);
    }
    w.WriteBytes(memo.TextTail.constData(), memo.TextTail.size());
}
