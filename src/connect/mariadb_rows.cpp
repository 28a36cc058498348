/*
 * Reads a MariaDB statement's rows forward one at a time: a plain query is streamed with
 * mysql_use_result, and a statement with parameters goes through a MariaDbStatement. The
 * constructor sends the statement and turns the result's metadata into QSqlFields typed by
 * DriverType. Next points m_row and m_lengths at the current row, and Value parses that row's text
 * according to the field's type. The destructor drains whatever the server still sends, so the
 * connection can take the next statement.
 */
#include "connect/mariadb_rows.h"

#include "connect/mariadb_statement.h"
#include "platform/recordset.h"

#include <QDateTime>
#include <QSqlDriver>
#include <mysql.h>

namespace {

// The type the driver gives a column.
QMetaType DriverType(const MYSQL_FIELD &field)
{
    // The unsigned flag picks the unsigned type of each integer width, so an UNSIGNED BIGINT keeps
    // values above the signed range.
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
        return QMetaType(isUnsigned ? QMetaType::UChar : QMetaType::Char);
    case MYSQL_TYPE_SHORT:
        return QMetaType(isUnsigned ? QMetaType::UShort : QMetaType::Short);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
    case MYSQL_TYPE_YEAR:
        return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_LONGLONG:
        return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_TIME: // spans more than a day, so it stays text
        return QMetaType(QMetaType::QString);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        // Only a field that has both the binary flag and character set number 63 comes as bytes;
        // any other string, blob or geometry field is text.
        return QMetaType((field.flags & BINARY_FLAG) && field.charsetnr == 63
                             ? QMetaType::QByteArray
                             : QMetaType::QString);
    default:
        return QMetaType(QMetaType::QString);
    }
}

QString ServerMessage(MYSQL *connection)
{
    return QString::fromUtf8(mysql_error(connection));
}

} // namespace

bool MariaDbRows::Supports(const QSqlDatabase &db)
{
    // A database without a driver gives an invalid QVariant, so Supports answers false instead of
    // dereferencing a null driver.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the handle by the library's own struct.
    return handle.isValid() && (qstrcmp(handle.typeName(), "st_mysql*") == 0 ||
                                qstrcmp(handle.typeName(), "MYSQL*") == 0);
}

MariaDbRows::MariaDbRows(const QSqlDatabase &db, const QString &statement,
                         const std::vector<QVariant> &parameters)
{
    const QVariant handle = db.driver()->handle();
    // The handle holds a MYSQL pointer, which Supports checks by type name; this cast assumes a
    // connection for which Supports was true.
    m_connection = *static_cast<MYSQL *const *>(handle.constData());
    const QByteArray text = statement.toUtf8();
    // Any parameters send the statement through a prepared statement, whose result metadata gives
    // the fields; without parameters the text goes as one plain query.
    if (!parameters.empty()) {
        m_statement = std::make_unique<MariaDbStatement>(m_connection, text, parameters);
        ReadFields(m_statement->Metadata());
        return;
    }
    if (mysql_real_query(m_connection, text.constData(), static_cast<unsigned long>(text.size())))
        throw RecordSetError(ServerMessage(m_connection));
    // mysql_use_result leaves the rows on the server to be read one by one, instead of storing the
    // whole result in the client.
    m_result = mysql_use_result(m_connection);
    if (!m_result) {
        // A null result with no fields is a statement such as an UPDATE; a null result with fields
        // means reading the result failed.
        if (mysql_field_count(m_connection) != 0)
            throw RecordSetError(ServerMessage(m_connection));
        return; // a statement without rows
    }
    ReadFields(m_result);
}

void MariaDbRows::ReadFields(MYSQL_RES *metadata)
{
    if (!metadata)
        return; // a statement without rows
    const unsigned count = mysql_num_fields(metadata);
    const MYSQL_FIELD *fields = mysql_fetch_fields(metadata);
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD &f = fields[i];
        QSqlField field(QString::fromUtf8(f.name), DriverType(f), QString::fromUtf8(f.table));
        // Length and precision come from the server's column metadata: the column's length and its
        // number of decimals.
        field.setLength(static_cast<int>(f.length));
        field.setPrecision(static_cast<int>(f.decimals));
        m_fields.push_back(field);
    }
}

MariaDbRows::~MariaDbRows()
{
    if (m_statement) {
        // The early return skips the draining loop below, which belongs only to the plain query
        // path.
        m_statement.reset(); // closing reads off what the server still sends
        return;
    }
    // Freeing reads off what the server still sends; results of further
    // statements (a procedure's) go too, so that the connection takes the
    // next statement.
    if (m_result)
        mysql_free_result(m_result);
    // mysql_next_result returns 0 while further results remain, so the loop frees each one until
    // none is left.
    while (m_connection && mysql_next_result(m_connection) == 0)
        if (MYSQL_RES *more = mysql_use_result(m_connection))
            mysql_free_result(more);
}

bool MariaDbRows::Next()
{
    if (m_statement) {
        // The prepared statement hands over its row as text buffers with their lengths, the same
        // shape mysql_fetch_row gives, so Value reads both paths alike.
        if (!m_statement->Fetch())
            return false;
        m_row = m_statement->Row();
        m_lengths = m_statement->Lengths();
        return true;
    }
    if (!m_result)
        return false;
    m_row = mysql_fetch_row(m_result);
    if (m_row) {
        m_lengths = mysql_fetch_lengths(m_result);
        return true;
    }
    // mysql_fetch_row returns null both at the end and on a broken read; only the error number
    // tells the two apart.
    if (mysql_errno(m_connection) != 0)
        throw RecordSetError(ServerMessage(m_connection));
    return false;
}

QVariant MariaDbRows::Value(int column) const
{
    const char *data = m_row[column];
    if (!data)
        return QVariant();
    const auto length = static_cast<qsizetype>(m_lengths[column]);
    const QSqlField &field = m_fields[static_cast<size_t>(column)];
    // fromRawData wraps the row's bytes without copying, so the parsed value must be built before
    // the next call to Next replaces the row.
    const QByteArray bytes = QByteArray::fromRawData(data, length);
    switch (field.metaType().id()) {
    case QMetaType::Char: // the driver widens single bytes, never a character
    case QMetaType::Int:
        // Example: the text "42" of an INT column becomes 42; text that does not parse gives 0, as
        // QByteArray's conversions do.
        return QVariant(bytes.toInt());
    case QMetaType::UChar:
    case QMetaType::UInt:
        return QVariant(bytes.toUInt());
    case QMetaType::Short:
        return QVariant::fromValue(bytes.toShort());
    case QMetaType::UShort:
        return QVariant::fromValue(bytes.toUShort());
    case QMetaType::LongLong:
        return QVariant(bytes.toLongLong());
    case QMetaType::ULongLong:
        return QVariant(bytes.toULongLong());
    case QMetaType::Double:
        return QVariant(bytes.toDouble());
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(bytes), Qt::ISODate));
    case QMetaType::QDateTime:
        return QVariant(QDateTime::fromString(QString::fromLatin1(bytes), Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        // The bytes are copied here because the row's buffer is reused for the next row.
        return QVariant(QByteArray(data, length));
    default:
        return QVariant(QString::fromUtf8(data, length));
    }
}
