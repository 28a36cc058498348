/*
 * Normalises template colour strings to "#RRGGBB", maps indexes of the old 24-entry palette to
 * such strings, and converts between these strings, QColor and packed 32-bit values.
 * NormalizeColor is the gate: ColorFromString parses only its output, and ColorToRgbValue goes
 * through ColorFromString. As a result, malformed input ends up as black and empty input as no
 * colour.
 */
#include "model/colors.h"

#include <array>

namespace {
const std::array<const char *, 24> LegacyTable = {
    "#000000", "#800000", "#008000", "#808000", "#000080", "#800080", "#008080", "#808080",
    "#C0C0C0", "#FF0000", "#00FF00", "#FFFF00", "#0000FF", "#FF00FF", "#00FFFF", "#FFFFFF",
    "#FFFFDD", "#CCCCBB", "#F0FFF0", "#FFDDFF", "#BBFFFF", "#FFFFC0", "#C0DCC0", "#C0DCFF",
};

bool IsSixHexDigits(QStringView digits)
{
    if (digits.size() != 6)
        return false;
    for (QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}
} // namespace

QString NormalizeColor(const QString &value)
{
    QString s = value;
    s.remove(QLatin1Char(' '));
    // Anything before the first '#' is dropped, so "clr #ff0000" becomes "#ff0000" once spaces are
    // gone. With no '#', the whole string is kept and one is prepended.
    const qsizetype hash = s.indexOf(QLatin1Char('#'));
    if (hash > 0)
        s = s.mid(hash);
    if (!s.isEmpty() && !s.startsWith(QLatin1Char('#')))
        s.prepend(QLatin1Char('#'));
    // Keeps at most '#' plus six characters, so "#12345678" becomes "#123456"; shorter results
    // fail the hex check below.
    s.truncate(7);
    // A lone "#" counts as no colour, the same as the empty string.
    if (s == QLatin1String("#"))
        return QString();
    if (s.isEmpty())
        return s;
    // A wrong length or a non-hex digit gives black rather than no colour. Valid digits keep the
    // case they were given in.
    if (!IsSixHexDigits(QStringView(s).mid(1)))
        return QStringLiteral("#000000");
    return s;
}

QString LegacyColor(int32_t index)
{
    // Built once and shared: every object loaded from an old template asks for several.
    static const std::array<QString, LegacyTable.size()> colors = [] {
        std::array<QString, LegacyTable.size()> built;
        for (size_t i = 0; i < LegacyTable.size(); ++i)
            built[i] = QString::fromLatin1(LegacyTable[i]);
        return built;
    }();
    // Out-of-range indexes, negative ones included, fall back to entry 0.
    if (index < 0 || index >= static_cast<int32_t>(colors.size()))
        return colors[0];
    return colors[index];
}

QColor ColorFromString(const QString &value)
{
    const QString s = NormalizeColor(value);
    if (s.isEmpty())
        return QColor();
    return QColor(s.mid(1, 2).toInt(nullptr, 16), s.mid(3, 2).toInt(nullptr, 16),
                  s.mid(5, 2).toInt(nullptr, 16));
}

uint32_t ColorToRgbValue(const QString &value)
{
    const QColor c = ColorFromString(value);
    if (!c.isValid())
        return 0;
    // Red goes in the low byte, so "#102030" packs to 0x302010.
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

QString ColorFromRgbValue(uint32_t value)
{
    // Reverses ColorToRgbValue. Bits above the low 24 are ignored and the result is upper case, so
    // 0x302010 gives "#102030".
    return QStringLiteral("#%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}
