/*
 * Runs a statement through the MariaDB prepared-statement API. The constructor prepares it, checks
 * the number of placeholders against the values, binds each value by its type and executes it;
 * when the statement returns rows, it binds every result column to a text buffer. Fetch then reads
 * one row into those buffers and reads overflowing columns again into larger ones. The MYSQL_BIND
 * arrays point into the member vectors, so those must not reallocate between binding and use.
 * Binding every column as text lets a row be parsed like a plain query's row.
 */
#include "connect/mariadb_statement.h"

#include "platform/recordset.h"

#include <QDateTime>
#include <algorithm>

namespace {

// Room for any number's text; longer texts grow their buffer when they come.
constexpr unsigned long SmallestColumnBuffer = 64;
// Example: a column whose metadata length is 10 needs 11 bytes, which is clamped up to 64; one of
// length 65535 gets 4096, and longer values are read again when they arrive.
constexpr unsigned long LargestFirstColumnBuffer = 4096;

MYSQL_TIME TimeOfDay(const QTime &time)
{
    MYSQL_TIME value{};
    value.hour = static_cast<unsigned>(time.hour());
    value.minute = static_cast<unsigned>(time.minute());
    value.second = static_cast<unsigned>(time.second());
    // MYSQL_TIME counts fractions of a second in microseconds, so 250 ms becomes 250000.
    value.second_part = static_cast<unsigned long>(time.msec()) * 1000;
    value.time_type = MYSQL_TIMESTAMP_TIME;
    return value;
}

MYSQL_TIME Moment(const QDate &date, const QTime &time, enum_mysql_timestamp_type type)
{
    // TimeOfDay fills the hour down to the microseconds; the date fields and time_type then turn
    // the value into a DATE or DATETIME.
    MYSQL_TIME value = TimeOfDay(time);
    value.year = static_cast<unsigned>(date.year());
    value.month = static_cast<unsigned>(date.month());
    value.day = static_cast<unsigned>(date.day());
    value.time_type = type;
    return value;
}

} // namespace

MariaDbStatement::MariaDbStatement(MYSQL *connection, const QByteArray &text,
                                   const std::vector<QVariant> &parameters)
    : m_statement(mysql_stmt_init(connection))
{
    if (!m_statement)
        throw RecordSetError(QString::fromUtf8(mysql_error(connection)));
    // Once mysql_stmt_init has succeeded, every failure below must close the statement here,
    // because a constructor that throws never runs its destructor.
    try {
        if (mysql_stmt_prepare(m_statement, text.constData(),
                               static_cast<unsigned long>(text.size())))
            Fail();
        // A count mismatch throws before binding, so BindParameters can assume one value for each
        // placeholder.
        if (mysql_stmt_param_count(m_statement) != parameters.size())
            throw RecordSetError(QStringLiteral("The statement takes %1 parameters, not %2")
                                     .arg(mysql_stmt_param_count(m_statement))
                                     .arg(parameters.size()));
        BindParameters(parameters);
        if (mysql_stmt_execute(m_statement))
            Fail();
        // A statement without a result set, such as an UPDATE, gives null metadata, and then no
        // column is bound.
        m_metadata = mysql_stmt_result_metadata(m_statement);
        if (m_metadata)
            BindColumns();
    } catch (...) {
        mysql_stmt_close(m_statement);
        throw;
    }
}

MariaDbStatement::~MariaDbStatement()
{
    if (m_metadata)
        mysql_free_result(m_metadata);
    // Closing also reads off the rows the server still sends, so that the
    // connection takes the next statement.
    mysql_stmt_close(m_statement);
}

void MariaDbStatement::Fail() const
{
    throw RecordSetError(QString::fromUtf8(mysql_stmt_error(m_statement)));
}

// Each value goes by its type, as the driver binds it.
void MariaDbStatement::BindParameters(const std::vector<QVariant> &values)
{
    // m_parameters is sized before any bind takes a pointer into it and is not resized afterwards,
    // so those pointers stay valid through execution.
    m_parameters.resize(values.size());
    m_parameterBinds.assign(values.size(), MYSQL_BIND{});
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        Parameter &parameter = m_parameters[i];
        MYSQL_BIND &bind = m_parameterBinds[i];
        // A null QVariant of any type binds as SQL NULL without a buffer.
        if (value.isNull()) {
            bind.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Bool and every integer type go as one 64-bit integer, with true as 1.
            parameter.integer = value.toLongLong();
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &parameter.integer;
            bind.is_unsigned = value.typeId() == QMetaType::ULongLong;
            break;
        case QMetaType::Double:
            parameter.real = value.toDouble();
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &parameter.real;
            break;
        case QMetaType::QDate:
            // A date binds with a midnight time part and the DATE time type.
            parameter.time = Moment(value.toDate(), QTime(0, 0), MYSQL_TIMESTAMP_DATE);
            bind.buffer_type = MYSQL_TYPE_DATE;
            bind.buffer = &parameter.time;
            break;
        case QMetaType::QTime:
            parameter.time = TimeOfDay(value.toTime());
            bind.buffer_type = MYSQL_TYPE_TIME;
            bind.buffer = &parameter.time;
            break;
        case QMetaType::QDateTime: {
            const QDateTime moment = value.toDateTime();
            parameter.time = Moment(moment.date(), moment.time(), MYSQL_TIMESTAMP_DATETIME);
            bind.buffer_type = MYSQL_TYPE_DATETIME;
            bind.buffer = &parameter.time;
            break;
        }
        default:
            // Every other type, QString included, goes as its UTF-8 text; only QByteArray goes as
            // binary bytes.
            const bool binary = value.typeId() == QMetaType::QByteArray;
            parameter.bytes = binary ? value.toByteArray() : value.toString().toUtf8();
            parameter.length = static_cast<unsigned long>(parameter.bytes.size());
            bind.buffer_type = binary ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            // The bind points into parameter.bytes, which keeps the data alive as long as
            // m_parameters holds it.
            bind.buffer = parameter.bytes.data();
            bind.buffer_length = parameter.length;
            bind.length = &parameter.length;
            break;
        }
    }
    if (!m_parameterBinds.empty() && mysql_stmt_bind_param(m_statement, m_parameterBinds.data()))
        Fail();
}

void MariaDbStatement::BindColumns()
{
    const unsigned count = mysql_num_fields(m_metadata);
    const MYSQL_FIELD *fields = mysql_fetch_fields(m_metadata);
    m_columnBinds.assign(count, MYSQL_BIND{});
    m_buffers.resize(count);
    m_nulls.assign(count, 0);
    m_truncated.assign(count, 0);
    m_lengths.assign(count, 0);
    m_row.assign(count, nullptr);
    for (unsigned i = 0; i < count; ++i) {
        // The extra byte leaves room for the terminating zero the client writes after text.
        const unsigned long size = std::clamp<unsigned long>(
            fields[i].length + 1, SmallestColumnBuffer, LargestFirstColumnBuffer);
        m_buffers[i].resize(static_cast<qsizetype>(size));
        MYSQL_BIND &bind = m_columnBinds[i];
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = m_buffers[i].data();
        bind.buffer_length = size;
        // On every fetch the client writes each column's full length, null flag and truncation
        // flag into these vectors.
        bind.length = &m_lengths[i];
        bind.is_null = &m_nulls[i];
        bind.error = &m_truncated[i];
    }
    if (mysql_stmt_bind_result(m_statement, m_columnBinds.data()))
        Fail();
}

bool MariaDbStatement::Fetch()
{
    const int status = mysql_stmt_fetch(m_statement);
    if (status == MYSQL_NO_DATA)
        return false;
    // A truncated fetch still counts as a row; only the columns that overflowed are read again.
    if (status == MYSQL_DATA_TRUNCATED)
        FetchTruncatedColumns();
    else if (status != 0)
        Fail();
    for (size_t i = 0; i < m_row.size(); ++i)
        m_row[i] = m_nulls[i] ? nullptr : m_buffers[i].data();
    return true;
}

// A text longer than its buffer comes again into a buffer of its length,
// which the following rows keep.
void MariaDbStatement::FetchTruncatedColumns()
{
    for (unsigned i = 0; i < m_columnBinds.size(); ++i) {
        if (!m_truncated[i])
            continue;
        MYSQL_BIND &bind = m_columnBinds[i];
        // m_lengths holds the value's full length even when it was truncated; example: 300 bytes
        // in a 64-byte buffer grow that buffer to 301.
        m_buffers[i].resize(static_cast<qsizetype>(m_lengths[i]) + 1);
        bind.buffer = m_buffers[i].data();
        bind.buffer_length = static_cast<unsigned long>(m_buffers[i].size());
        // Offset 0 reads the column again from its start into the larger buffer.
        if (mysql_stmt_fetch_column(m_statement, &bind, i, 0))
            Fail();
    }
    // Binding again registers the moved buffer pointers for the following rows.
    if (mysql_stmt_bind_result(m_statement, m_columnBinds.data()))
        Fail();
}
