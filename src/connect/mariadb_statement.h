#pragma once

#include <QByteArray>
#include <QVariant>
#include <mysql.h>
#include <vector>

// A statement with parameters, prepared on the server, whose rows are fetched
// one at a time as the server sends them instead of stored in the client
// first. Every column comes as text, converted by the client library the way
// the server writes it for a plain statement, so that MariaDbRows reads both
// kinds of statement alike.
class MariaDbStatement
{
public:
    // Prepares the statement and runs it with the values bound to its "?"
    // placeholders in order; throws RecordSetError with the server's message.
    MariaDbStatement(MYSQL *connection, const QByteArray &text,
                     const std::vector<QVariant> &parameters);
    ~MariaDbStatement();
    MariaDbStatement(const MariaDbStatement &) = delete;
    MariaDbStatement &operator=(const MariaDbStatement &) = delete;

    // The columns; null for a statement without rows.
    MYSQL_RES *Metadata() const { return m_metadata; }
    // Steps to the next row; false after the last. A broken read throws.
    bool Fetch();
    // The current row as MariaDbRows reads a plain one: null for NULL.
    char **Row() { return m_row.data(); }
    unsigned long *Lengths() { return m_lengths.data(); }

private:
    struct Parameter
    {
        long long integer = 0;
        double real = 0;
        MYSQL_TIME time{};
        QByteArray bytes;
        unsigned long length = 0;
    };

    [[noreturn]] void Fail() const;
    void BindParameters(const std::vector<QVariant> &values);
    void BindColumns();
    void FetchTruncatedColumns();

    MYSQL_STMT *m_statement = nullptr;
    MYSQL_RES *m_metadata = nullptr;
    std::vector<Parameter> m_parameters;
    std::vector<MYSQL_BIND> m_parameterBinds;
    std::vector<MYSQL_BIND> m_columnBinds;
    std::vector<QByteArray> m_buffers;
    std::vector<my_bool> m_nulls;
    std::vector<my_bool> m_truncated;
    std::vector<unsigned long> m_lengths;
    std::vector<char *> m_row;
};
