#pragma once

#include "platform/geometry.h"

#include <QString>
#include <optional>

// OnPrint scripts: "TARGET := expression;" statements that move, resize or
// hide an object for one draw. TKZPrintable::Prepare and OnPrintEvent run
// them; these helpers hold the rules that need no report.
namespace Scripts {

// The script words LEFT, TOP, WIDTH, HEIGHT and VISIBLE replaced by the
// rectangle's values where they stand alone in the expression.
QString SubstituteGeometry(const QString &expression, const TRect &rect);

enum class Target
{
    Left,
    Top,
    Width,
    Height,
    Visible,
};
// The target of a statement's left side, exactly as written after trimming.
std::optional<Target> TargetOf(const QString &word);

// Applies a value to the rectangle or the visibility; false when a number
// was needed and the value is none (the script then ends).
bool Apply(Target target, const QString &value, TRect &rect, bool &visible);

} // namespace Scripts
