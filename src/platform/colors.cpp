#include "platform/colors.h"

namespace {
// A fixed light theme for the system colours the engine names.
QColor SystemColor(unsigned index)
{
    switch (index) {
    case 5:  // window
    case 20: // button highlight
        return QColor(255, 255, 255);
    case 15: // button face
        return QColor(240, 240, 240);
    case 16: // button shadow
        return QColor(160, 160, 160);
    default: // window text and every other text colour
        return QColor(0, 0, 0);
    }
}
} // namespace

QColor ToQColor(ColorRef color)
{
    if (color == Colors::None)
        return QColor(Qt::transparent);
    if ((color & 0xFF000000u) == 0x80000000u)
        return SystemColor(color & 0xFFu);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

ColorRef FromQColor(const QColor &color)
{
    if (color.alpha() == 0)
        return Colors::None;
    return RGBColor(color.red(), color.green(), color.blue());
}
