/*
 * Reads rows straight from the sqlite3_stmt behind a QSqlQuery instead of going through the
 * driver. The constructor takes the statement from the result handle. Next steps it, and Value and
 * AppendValue read a column of the current row by its stored type. Sorted reports the statement's
 * sort and automatic-index counters. While an SQLiteStopGuard lives, it installs a progress
 * handler on the statement's database so that a long step polls an atomic flag and is interrupted;
 * its destructor removes the handler.
 */
#include "connect/sqlite_rows.h"

#include "platform/recordset.h"
#include "platform/stored_column.h"

#include <QByteArray>
#include <QSqlResult>
#include <sqlite3.h>

SQLiteRows::SQLiteRows(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return;
    const QVariant handle = result->handle();
    // On any other driver m_statement stays null and Available reports false; the other methods
    // pass the statement to SQLite unchecked, so callers must test Available first.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        m_statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
}

bool SQLiteRows::Next()
{
    // SQLITE_ROW leaves a row current for Value and AppendValue; any other code besides
    // SQLITE_DONE, including an interrupt from SQLiteStopGuard, ends in the throw below.
    const int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW)
        return true;
    if (step == SQLITE_DONE)
        return false;
    // As the driver words it: the engine's text, then its own.
    throw RecordSetError(
        QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))).trimmed() +
        QStringLiteral(" Unable to fetch row"));
}

QVariant SQLiteRows::Value(int column) const
{
    // This switches on the storage type of this row's value, not the declared type, so the same
    // column can give different QVariant types from row to row.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_statement, column)));
    }
    default: {
        // The default case covers SQLITE_TEXT. The byte count is taken after the UTF-16 text is
        // fetched, so it measures that form; 12 bytes give 6 QChar units.
        const auto *units = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
        const int length = sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar));
        return QVariant(QString(units, length));
    }
    }
}

void SQLiteRows::AppendValue(int column, StoredColumn &to) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        to.AppendNull();
        return;
    case SQLITE_INTEGER:
        to.AppendInt64(sqlite3_column_int64(m_statement, column));
        return;
    case SQLITE_FLOAT:
        to.AppendDouble(sqlite3_column_double(m_statement, column));
        return;
    case SQLITE_TEXT: {
        // Other texts go through the engine's UTF-16 conversion, as Value reads them.
        const auto *bytes =
            reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        // The size is read after sqlite3_column_text, so it is the UTF-8 length of the text just
        // fetched.
        const int size = sqlite3_column_bytes(m_statement, column);
        // When AppendAscii declines the text, control falls through to the generic path below.
        if (bytes && to.AppendAscii(bytes, static_cast<size_t>(size)))
            return;
        break;
    }
    default:
        break;
    }
    // Nulls are handled above, so this path takes blobs and texts that were not appended directly,
    // building them through Value.
    to.push_back(Value(column));
}

bool SQLiteRows::Sorted() const
{
    // These are counters for the statement's run so far; any sort step or automatically built
    // index counts as sorted.
    return sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_SORT, 0) > 0 ||
           sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_AUTOINDEX, 0) > 0;
}

namespace {

int StopRequested(void *stop)
{
    // A non-zero return from a progress handler makes SQLite interrupt the running step, which
    // Next then reports as a RecordSetError.
    return static_cast<const std::atomic<bool> *>(stop)->load() ? 1 : 0;
}

// Virtual machine steps between two looks at the stop flag.
constexpr int StepsPerStopCheck = 1000;

} // namespace

SQLiteStopGuard::SQLiteStopGuard(const SQLiteRows &rows, const std::atomic<bool> &stop)
    : m_database(sqlite3_db_handle(rows.m_statement))
{
    // The handler belongs to the database connection, not the statement, so it covers every step
    // on that connection while the guard lives. The flag is only loaded, never written; the cast
    // just fits the void pointer the callback takes.
    sqlite3_progress_handler(m_database, StepsPerStopCheck, StopRequested,
                             const_cast<std::atomic<bool> *>(&stop));
}

SQLiteStopGuard::~SQLiteStopGuard()
{
    // A zero step count with a null callback removes the handler.
    sqlite3_progress_handler(m_database, 0, nullptr, nullptr);
}
