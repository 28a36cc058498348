#pragma once

#include "platform/fieldtypes.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include <vector>

// SQLite keeps dates and times as text. A column declared as a date, a time
// or a time stamp reads as one, as it does from the server engines, so that
// masks and date functions treat it alike on every engine. One entry per
// column of the executed query; none for columns of other types, other
// drivers, or expressions without a declared type.
std::vector<std::optional<TFieldType>> SQLiteDateColumns(const QSqlQuery &query);

// The stored text as a date, time or time stamp of that type; a text that
// does not read as one stays as it is.
QVariant SQLiteDateValue(const QVariant &value, TFieldType type);
