#include "ui/ui_string.h"

namespace {

// Texts of a pack are bounded by the buffer the pack reader hands out.
constexpr qsizetype MaxUiStringLength = 1023;

std::shared_ptr<const UiTextSource> &ActiveSource()
{
    static std::shared_ptr<const UiTextSource> source;
    return source;
}

} // namespace

std::shared_ptr<const UiTextSource> SetUiTextSource(std::shared_ptr<const UiTextSource> source)
{
    return std::exchange(ActiveSource(), std::move(source));
}

QString UIString(int Id)
{
    const auto &source = ActiveSource();
    if (!source)
        return QString();
    return source->Text(Id).left(MaxUiStringLength);
}
