/*
 * Reads cell texts as numbers or dates using the locale separators from FormatSettings.
 * SpreadsheetNumber tries a plain locale parse first and only then accepts thousands-grouped
 * digits, checking the grouping, stripping the separators and parsing again. Infinite and NaN
 * results count as no value.
 */
#include "export/spreadsheet_cells.h"

#include "expr/functions_format.h"

#include <cmath>

namespace {

// Groups of three digits after the first one to three, and nothing else
// before the decimal separator.
bool GroupedCorrectly(const QString &whole, QChar thousands)
{
    const QStringList groups = whole.split(thousands);
    // "1,250" splits into "1" and "250" and passes; "12,50" fails on a two-digit group; text
    // without the separator is one group and fails, being the plain parse's case.
    if (groups.size() < 2 || groups.front().isEmpty() || groups.front().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return false;
    }
    for (const QString &group : groups) {
        for (const QChar c : group) {
            if (!c.isDigit())
                return false;
        }
    }
    return true;
}

std::optional<double> Finite(std::optional<double> value)
{
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> SpreadsheetNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto plain = KzFormat::LocaleTextToFloat(trimmed))
        return Finite(plain);
    const TFormatSettings &settings = FormatSettings();
    const QChar thousands = settings.ThousandSeparator;
    // When both separators are the same character, grouping cannot be told from the decimal point,
    // so no grouped reading is tried.
    if (thousands == settings.DecimalSeparator || !trimmed.contains(thousands))
        return std::nullopt;
    QString digits = trimmed;
    // The sign is taken off so the digit check sees only digits, and put back after parsing:
    // "-1,250.40" gives whole part "1,250", ungrouped "1250.40", value -1250.4.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(settings.DecimalSeparator);
    const QString whole = point < 0 ? digits : digits.left(point);
    if (!GroupedCorrectly(whole, thousands))
        return std::nullopt;
    QString ungrouped = digits;
    ungrouped.remove(thousands);
    const auto value = KzFormat::LocaleTextToFloat(ungrouped);
    if (!value)
        return std::nullopt;
    return Finite(negative ? -*value : *value);
}

std::optional<double> SpreadsheetDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    const TFormatSettings &settings = FormatSettings();
    // A separator is required so a bare number is not read as a date.
    const bool hasDateSeparator =
        trimmed.contains(settings.DateSeparator) || trimmed.contains(QLatin1Char('/')) ||
        trimmed.contains(QLatin1Char('-')) || trimmed.contains(QLatin1Char('.'));
    if (!hasDateSeparator)
        return std::nullopt;
    const auto value = KzFormat::TextToDateTime(trimmed);
    // A whole part of zero is a time of day with no date, which is refused.
    if (!value || !std::isfinite(*value) || std::floor(*value) == 0)
        return std::nullopt;
    return value;
}

QString SpreadsheetDateFormat(bool withTime)
{
    const TFormatSettings &settings = FormatSettings();
    QString format = settings.ShortDateFormat.toLower();
    // The slash in the short date format stands for the date separator, so the locale's own
    // separator is put in its place.
    format.replace(QLatin1Char('/'), settings.DateSeparator);
    if (withTime)
        format += QStringLiteral(" hh:mm:ss");
    return format;
}
