#pragma once

#include <QSqlDatabase>
#include <QSqlField>
#include <QVariant>
#include <memory>
#include <vector>

struct st_mysql;
struct st_mysql_res;
class MariaDbStatement;

// The rows of a MariaDB (or MySQL) statement read one at a time as the server
// sends them. The driver stores a whole result in the client before it hands
// out the first row, a second copy beside the record set's own (a prepared
// statement's too: it always stores the result); reports read their rows
// forward once and need none of it. Fields and values are typed as the driver
// types them, so a report reads the same either way.
class MariaDbRows
{
public:
    // Whether the connection runs on the MariaDB client library.
    static bool Supports(const QSqlDatabase &db);

    // Sends the statement; a refused one throws RecordSetError with the
    // server's message. A statement with "?" placeholders is prepared on the
    // server and takes the parameters' values in their order, bound by type
    // and never written into the statement's text.
    MariaDbRows(const QSqlDatabase &db, const QString &statement,
                const std::vector<QVariant> &parameters = {});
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
    void ReadFields(st_mysql_res *metadata);

    st_mysql *m_connection = nullptr;
    std::unique_ptr<MariaDbStatement> m_statement;
    st_mysql_res *m_result = nullptr;
    std::vector<QSqlField> m_fields;
    char **m_row = nullptr;
    unsigned long *m_lengths = nullptr;
};
