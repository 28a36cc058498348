#pragma once

#include <QColor>
#include <cstdint>

// Colours as page records and the drawing code carry them: 0x00BBGGRR, red in
// the low byte. Values with the high byte 0x80 name a system colour by index.
using ColorRef = uint32_t;

namespace Colors {
inline constexpr ColorRef None = 0x1FFFFFFF; // "no colour" of page records
inline constexpr ColorRef Black = 0x000000;
inline constexpr ColorRef White = 0xFFFFFF;
inline constexpr ColorRef Window = 0x80000005;
inline constexpr ColorRef WindowText = 0x80000008;
inline constexpr ColorRef BtnFace = 0x8000000F;
inline constexpr ColorRef BtnShadow = 0x80000010;
inline constexpr ColorRef BtnHighlight = 0x80000014;
} // namespace Colors

inline constexpr ColorRef RGBColor(int r, int g, int b)
{
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// System colours resolve to a fixed light theme; "no colour" becomes
// transparent so that a stray value never paints black.
QColor ToQColor(ColorRef color);
ColorRef FromQColor(const QColor &color);
