/*
 * Finds which result columns of an SQLite query are declared as dates, times or time stamps, and
 * turns the stored text of such columns into QDate, QTime or QDateTime values. SQLiteDateColumns
 * reaches the sqlite3_stmt behind the QSqlQuery through its result handle and sorts each column's
 * declared type by the words it contains. SQLiteDateValue is then called per value with the type
 * found for its column. Values that are not strings, and text that does not parse, pass through
 * unchanged.
 */
#include "connect/sqlite_declared_types.h"

#include <QDateTime>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

sqlite3_stmt *StatementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    // The handle is taken as a statement pointer only when its type name matches, so any other
    // driver yields null here and an empty column list in SQLiteDateColumns.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

std::optional<TFieldType> DateTypeOfDeclaration(const char *declared)
{
    if (!declared)
        return std::nullopt;
    // The order of the tests matters: "DATETIME" and "TIMESTAMP" also contain "DATE" or "TIME", so
    // they must be tested first to give ftDateTime rather than ftDate or ftTime.
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("DATETIME") || type.contains("TIMESTAMP"))
        return ftDateTime;
    if (type.contains("DATE"))
        return ftDate;
    if (type.contains("TIME"))
        return ftTime;
    return std::nullopt;
}

} // namespace

std::vector<std::optional<TFieldType>> SQLiteDateColumns(const QSqlQuery &query)
{
    std::vector<std::optional<TFieldType>> types;
    sqlite3_stmt *statement = StatementOf(query);
    // With no SQLite statement the list stays empty, so callers cannot index it by column without
    // checking its size.
    if (!statement)
        return types;
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i)
        types.push_back(DateTypeOfDeclaration(sqlite3_column_decltype(statement, i)));
    return types;
}

QVariant SQLiteDateValue(const QVariant &value, TFieldType type)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    switch (type) {
    case ftDate: {
        // A date column may still hold a time stamp; its date part counts.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        return date.isValid() ? QVariant(date) : value;
    }
    case ftTime: {
        const QTime time = QTime::fromString(text, Qt::ISODate);
        return time.isValid() ? QVariant(time) : value;
    }
    case ftDateTime: {
        QString iso = text;
        // SQLite's usual "yyyy-MM-dd HH:mm:ss" form has a space where ISO wants 'T', so character
        // 10 is swapped before parsing.
        if (iso.size() > 10 && iso[10] == u' ')
            iso[10] = u'T';
        const QDateTime moment = QDateTime::fromString(iso, Qt::ISODate);
        if (moment.isValid())
            return moment;
        // A time-stamp column that holds only a date reads as midnight of that day.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? QVariant(date.startOfDay()) : value;
    }
    default:
        return value;
    }
}
