#pragma once

#include <QString>
#include <optional>

// The number a cell text stands for, read with the locale's decimal
// separator; digits grouped in threes by the locale's thousands separator
// ("1,250.40") count too, as report masks print them. None for other texts
// and for values that are not finite.
std::optional<double> SpreadsheetNumber(const QString &text);

// A date, or date and time, in the locale's short date format, as a day
// count since 30 December 1899. Texts without a date part are none.
std::optional<double> SpreadsheetDate(const QString &text);

// The spreadsheet number format that shows dates as the locale writes them.
QString SpreadsheetDateFormat(bool withTime);
