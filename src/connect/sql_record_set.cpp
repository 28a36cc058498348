#include "connect/desktop_query.h"
#include "connect/firebird_text_blobs.h"
#include "connect/mariadb_rows.h"
#include "connect/sql_connection.h"
#include "connect/sqlite_declared_types.h"
#include "connect/sqlite_rows.h"
#include "connect/typed_parameters.h"
#include "data/sql_parser.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

namespace {

QVariant StoredValue(const QVariant &value)
{
    // PostgreSQL hands positive int8 values out unsigned.
    if (value.typeId() == QMetaType::ULongLong)
        return QVariant(value.toLongLong());
    return value;
}

using DateColumns = std::vector<std::optional<TFieldType>>;

// One row of the statement into the columns: values that need no conversion
// go straight in.
template <typename ColumnAt>
void AppendSQLiteRow(const SQLiteRows &rows, const DateColumns &dates, ColumnAt columnAt)
{
    for (size_t i = 0; i < dates.size(); ++i) {
        const int at = static_cast<int>(i);
        StoredColumn &column = columnAt(at);
        if (dates[i])
            column.push_back(SQLiteDateValue(rows.Value(at), *dates[i]));
        else
            rows.AppendValue(at, column);
    }
}

FieldDef StoredFieldDef(const QSqlField &field, TFieldType type)
{
    const int size = type == ftString ? (field.length() > 0 ? field.length() : 255) : 0;
    return {field.name(), type, size};
}

} // namespace

struct SqlRecordSet::OpenStatement
{
    std::unique_ptr<QSqlQuery> Query;
    QString Command;
    std::vector<QVariant> Values;
    DateColumns Dates;
};

SqlRecordSet::SqlRecordSet(std::shared_ptr<SqlConnection> connection, RecordSetEngine engine)
    : MemoryRecordSet(engine), m_connection(std::move(connection))
{
    SetCommandTimeout(0);
    SetReadOnly(true);
}

void SqlRecordSet::SetSQL(const QString &text)
{
    // Parameters survive a new text (a changed ORDER BY) by name.
    std::vector<RecordSetParam> old;
    for (int i = 0; i < ParamCount(); ++i)
        old.push_back(Param(i));
    while (ParamCount() > 0)
        RemoveParam(ParamCount() - 1);
    MemoryRecordSet::SetSQL(text);
    if (GetCommandType() == CommandType::Table)
        return;
    QStringList names;
    PositionalCommand(text, names);
    for (const QString &name : names) {
        RecordSetParam param{name, ftUnknown, QVariant()};
        for (const RecordSetParam &kept : old)
            if (kept.Name.compare(name, Qt::CaseInsensitive) == 0) {
                param = kept;
                param.Name = name;
                break;
            }
        AddParam(param);
    }
}

QString SqlRecordSet::CommandText() const
{
    if (GetCommandType() == CommandType::Table)
        return QStringLiteral("select * from ") + SQL().trimmed();
    return SQL();
}

SqlRecordSet::~SqlRecordSet()
{
    EndStatement();
}

void SqlRecordSet::OpenData()
{
    EndStatement();
    m_connection->Connect();
    if (IsFolderReaderDriver(m_connection->Settings().Driver)) {
        std::vector<RecordSetParam> params;
        for (int i = 0; i < ParamCount(); ++i)
            params.push_back(Param(i));
        ReadFolderQuery(*this, m_connection->Settings(), SQL(),
                        GetCommandType() == CommandType::Table, params);
        return;
    }
    QStringList names;
    const QString command = PositionalCommand(CommandText(), names);
    if (MariaDbRows::Supports(m_connection->Database())) {
        ReadMariaDbRows(m_connection->Database(), command,
                        BoundValues(names, ParameterTarget::Typed));
        return;
    }
    auto query = std::make_unique<QSqlQuery>(m_connection->Database());
    query->setForwardOnly(true);
    if (!query->prepare(command))
        throw RecordSetError(EngineMessage(query->lastError()));
    const ParameterTarget target = m_connection->Settings().Driver == QLatin1String("QSQLITE")
                                       ? ParameterTarget::SQLite
                                       : ParameterTarget::Typed;
    std::vector<QVariant> values = BoundValues(names, target);
    for (size_t i = 0; i < values.size(); ++i)
        query->bindValue(static_cast<int>(i), values[i]);
    if (!query->exec())
        throw RecordSetError(EngineMessage(query->lastError()));

    const QSqlRecord record = query->record();
    DateColumns dateColumns = SQLiteDateColumns(*query);
    dateColumns.resize(static_cast<size_t>(record.count()));
    const bool firebird = m_connection->Settings().Driver == QLatin1String("QIBASE");
    std::vector<bool> textBlobs =
        firebird ? FirebirdTextBlobColumns(*query, m_connection->Database()) : std::vector<bool>();
    textBlobs.resize(static_cast<size_t>(record.count()));
    const QString blobCharacterSet =
        firebird ? FirebirdCharacterSet(m_connection->Settings().ConnectOptions) : QString();
    std::vector<FieldDef> defs;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        const TFieldType type = textBlobs[static_cast<size_t>(i)]
                                    ? ftMemo
                                    : dateColumns[static_cast<size_t>(i)].value_or(
                                          FieldTypeOfMetaType(field.metaType().id()));
        defs.push_back(StoredFieldDef(field, type));
    }
    SetFieldDefs(std::move(defs));
    const int columns = record.count();
    // The first row comes through the driver, which has stepped to it already;
    // on SQLite the rest come from the statement: a first chunk here, the
    // others on a reader thread.
    SQLiteRows direct(*query);
    auto stored = [&](QVariant value, size_t i) {
        if (textBlobs[i])
            value = FirebirdBlobText(value, blobCharacterSet);
        return dateColumns[i] ? SQLiteDateValue(value, *dateColumns[i]) : value;
    };
    bool fromDriver = true;
    std::vector<QVariant> row(static_cast<size_t>(columns));
    bool more = query->next();
    for (size_t held = 0; more && (fromDriver || held < m_rowsPerChunk); ++held) {
        if (fromDriver) {
            for (size_t i = 0; i < row.size(); ++i) {
                const int at = static_cast<int>(i);
                row[i] = stored(query->isNull(at) ? QVariant() : StoredValue(query->value(at)), i);
            }
            AppendRowValues(row);
        } else {
            AppendSQLiteRow(direct, dateColumns,
                            [this](int at) -> StoredColumn & { return AppendingColumn(at); });
            EndAppendedRow();
        }
        fromDriver = !direct.Available();
        try {
            more = fromDriver ? query->next() : direct.Next();
        } catch (const RecordSetError &) {
            ClearRows();
            throw;
        }
    }
    if (query->lastError().isValid()) {
        // A read that broke off hands nothing on.
        ClearRows();
        throw RecordSetError(EngineMessage(query->lastError()));
    }
    if (more)
        ReadSQLiteRows({std::move(query), command, std::move(values), std::move(dateColumns)});
}

// The statement stands on a row not read yet; the reader thread reads it and
// the rest. Only SQLite's own calls run there, on the statement alone: the
// connection serves nothing else until the reader is done (see Database).
void SqlRecordSet::ReadSQLiteRows(OpenStatement statement)
{
    auto read = [rows = SQLiteRows(*statement.Query), dates = statement.Dates,
                 perChunk = m_rowsPerChunk](ColumnStore &chunk,
                                            const std::atomic<bool> &stop) mutable {
        const SQLiteStopGuard interruptible(rows, stop);
        for (size_t held = 1;; ++held) {
            AppendSQLiteRow(rows, dates,
                            [&chunk](int at) -> StoredColumn & { return chunk[size_t(at)]; });
            if (stop || !rows.Next())
                return false;
            if (held == perChunk)
                return true;
        }
    };
    m_readQuery = std::move(statement.Query);
    m_readCommand = std::move(statement.Command);
    m_readValues = std::move(statement.Values);
    ReadInBackground(
        std::make_unique<BackgroundRows>(m_readQuery->record().count(), 4, std::move(read)));
    m_connection->SetBackgroundReader(this, [this] { TakeRemainingRows(); });
}

namespace {

// The command without its ordering, which a count does not need and which
// keeps SQLite from counting the rows without reading them; the command as
// it is where a LIMIT or an OFFSET may go with the ordering.
QString CountedCommand(const QString &command)
{
    static const QRegularExpression limits(QStringLiteral("\\b(limit|offset)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (command.contains(limits))
        return command;
    return RemoveOrderBy(command, ddSQLite);
}

} // namespace

// The count of the command run again, in the read the statement is still
// part of, so it sees the same data. Not where the statement had to sort or
// index its rows first: counting would do that work again.
std::optional<int> SqlRecordSet::CountAllRows()
{
    if (!m_readQuery || SQLiteRows(*m_readQuery).Sorted())
        return std::nullopt;
    for (const QString &counted : {CountedCommand(m_readCommand), m_readCommand}) {
        QSqlQuery count(m_readQuery->driver()->createResult());
        count.setForwardOnly(true);
        if (!count.prepare(QStringLiteral("select count(*) from (") + counted +
                           QStringLiteral("\n)")))
            continue;
        for (size_t i = 0; i < m_readValues.size(); ++i)
            count.bindValue(static_cast<int>(i), m_readValues[i]);
        bool ok = false;
        const int rows = count.exec() && count.next() ? count.value(0).toInt(&ok) : 0;
        if (ok)
            return rows;
    }
    return std::nullopt;
}

void SqlRecordSet::EndStatement()
{
    StopBackgroundRead();
    m_connection->DropBackgroundReader(this);
    m_readQuery.reset();
    m_readCommand.clear();
    m_readValues.clear();
}

// The values for the command's placeholders, in order: the k-th occurrence
// of a name takes the k-th parameter of that name.
std::vector<QVariant> SqlRecordSet::BoundValues(const QStringList &names, ParameterTarget target)
{
    std::vector<QVariant> values;
    std::vector<int> used(static_cast<size_t>(ParamCount()), 0);
    for (const QString &name : names) {
        int match = -1;
        for (int p = 0; p < ParamCount(); ++p)
            if (Param(p).Name.compare(name, Qt::CaseInsensitive) == 0) {
                match = p;
                if (!used[p])
                    break;
            }
        if (match < 0)
            throw RecordSetError(QStringLiteral("Parameter '%1' not found").arg(name));
        used[match] = 1;
        values.push_back(TypedParameterValue(Param(match), target));
    }
    return values;
}

// The rows come one at a time from the server instead of out of the copy of
// the whole result that the driver would store first; statements with
// parameters too, which the driver always stores.
void SqlRecordSet::ReadMariaDbRows(const QSqlDatabase &db, const QString &command,
                                   const std::vector<QVariant> &parameters)
{
    MariaDbRows rows(db, command, parameters);
    std::vector<FieldDef> defs;
    for (int i = 0; i < rows.Count(); ++i)
        defs.push_back(
            StoredFieldDef(rows.Field(i), FieldTypeOfMetaType(rows.Field(i).metaType().id())));
    SetFieldDefs(std::move(defs));
    std::vector<QVariant> row(static_cast<size_t>(rows.Count()));
    try {
        while (rows.Next()) {
            for (int i = 0; i < rows.Count(); ++i)
                row[static_cast<size_t>(i)] = StoredValue(rows.Value(i));
            AppendRowValues(row);
        }
    } catch (const RecordSetError &) {
        // A read that broke off hands nothing on.
        ClearRows();
        throw;
    }
}

void SqlRecordSet::CloseData()
{
    EndStatement();
    ClearRows();
}

std::unique_ptr<RecordSet> SqlRecordSet::NewQuery() const
{
    return std::make_unique<SqlRecordSet>(m_connection, Engine());
}
