#pragma once

#include <QSqlDatabase>
#include <QSqlField>
#include <QVariant>
#include <vector>

struct st_mysql;
struct st_mysql_res;

// The rows of a MariaDB (or MySQL) statement read one at a time as the server
// sends them. The driver stores a whole result in the client before it hands
// out the first row, a second copy beside the record set's own; reports read
// their rows forward once and need none of it. Fields and values are typed as
// the driver types them, so a report reads the same either way.
class MariaDbRows
{
public:
    // Whether the connection runs on the MariaDB client library.
    static bool Supports(const QSqlDatabase &db);

    // Sends the statement; a refused one throws RecordSetError with the
    // server's message.
    MariaDbRows(const QSqlDatabase &db, const QString &statement);
    ~MariaDbRows();
    MariaDbRows(const MariaDbRows &) = delete;
    MariaDbRows &operator=(const MariaDbRows &) = delete;

    int Count() const { return static_cast<int>(m_fields.size()); }
    const QSqlField &Field(int column) const { return m_fields[static_cast<size_t>(column)]; }
    // Steps to the next row; false after the last. A broken read throws.
    bool Next();
    // A null QVariant for NULL.
    QVariant Value(int column) const;

private:
    st_mysql *m_connection = nullptr;
    st_mysql_res *m_result = nullptr;
    std::vector<QSqlField> m_fields;
    char **m_row = nullptr;
    unsigned long *m_lengths = nullptr;
};
