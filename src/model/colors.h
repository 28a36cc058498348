#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

// Template colours are "#RRGGBB"; the empty string means no colour.
QString NormalizeColor(const QString &value);

// Entry of the 24-colour table of older templates; any other index gives "#000000".
QString LegacyColor(int32_t index);

// Parses a normalised colour string; an empty string gives an invalid QColor.
QColor ColorFromString(const QString &value);

// Page records carry colours as 32-bit values with red in the low byte.
uint32_t ColorToRgbValue(const QString &value);
QString ColorFromRgbValue(uint32_t value);
