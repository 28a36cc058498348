#pragma once

#include <QSqlQuery>
#include <QVariant>
#include <atomic>

class StoredColumn;
struct sqlite3;
struct sqlite3_stmt;

// The rows of an executed SQLite query read from its statement directly: the
// driver hands every value through two caches of QVariants on the way, which
// costs more than the rest of the read. Values come as the driver gives them:
// whole numbers as qint64, reals as double, texts as QString, blobs as
// QByteArray, and nulls as a null QVariant.
class SQLiteRows
{
public:
    // Reads nothing when the query does not run on an SQLite statement.
    explicit SQLiteRows(const QSqlQuery &query);
    bool Available() const { return m_statement != nullptr; }
    // Steps on from the row the query stands on; false after the last row.
    // A failed step throws RecordSetError with the engine's message.
    bool Next();
    QVariant Value(int column) const;
    // Appends the value to a held column as Value would give it, without
    // making a QVariant or, for ASCII texts, a QString.
    void AppendValue(int column, StoredColumn &to) const;
    // Whether the statement sorted its rows or built an index for them
    // before the first one came.
    bool Sorted() const;

private:
    friend class SQLiteStopGuard;
    sqlite3_stmt *m_statement = nullptr;
};

// While it lives, a step of the rows that runs long gives up, failing, soon
// after stop is set.
class SQLiteStopGuard
{
public:
    SQLiteStopGuard(const SQLiteRows &rows, const std::atomic<bool> &stop);
    ~SQLiteStopGuard();
    SQLiteStopGuard(const SQLiteStopGuard &) = delete;
    SQLiteStopGuard &operator=(const SQLiteStopGuard &) = delete;

private:
    sqlite3 *m_database;
};
