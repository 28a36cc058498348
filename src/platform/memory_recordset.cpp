/*
 * Holds a record set's rows in memory as one stored column per field definition, and shows them
 * through m_view, a list of row indices picked and ordered by the filter, sort and index field
 * names. Rows come from appends or from a background reader whose chunks are taken in only when
 * navigation, counting or a rebuild needs them. m_rowsVersion rises with every change to the rows,
 * which tells each Field's kept text that it is stale. Field objects and the name caches are
 * rebuilt whenever the definitions change. Navigation needs SetActive(true) first.
 */
#include "platform/memory_recordset.h"

#include "platform/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Doubles and floats go through DoubleText; every other type, strings included, uses QVariant's
// own text.
QString NumberText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DoubleText(value.toDouble());
    case QMetaType::QString:
        return value.toString();
    default:
        return value.toString();
    }
}

} // namespace

// A null value gives an empty string; dates and times use fixed yyyy-MM-dd and hh:mm:ss formats.
QString FieldValueText(const QVariant &value, TFieldType type)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // The field type wins over the held value's type, so a date-time in an ftDate field loses
        // its time part.
        if (type == ftDate)
            return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (type == ftTime)
            return moment.time().toString(QStringLiteral("hh:mm:ss"));
        // On a field that is neither ftDate nor ftTime, a date-time at exactly 00:00:00 prints
        // only its date.
        if (moment.time() == QTime(0, 0))
            return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
        return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Byte arrays in memo fields decode as UTF-8. Other byte fields map each byte to one character
    // through Latin-1, so no byte is lost.
    case QMetaType::QByteArray:
        return type == ftMemo || type == ftFmtMemo || type == ftOraClob
                   ? QString::fromUtf8(value.toByteArray())
                   : QString::fromLatin1(value.toByteArray());
    default:
        break;
    }
    // A non-Boolean value in an ftBoolean field, such as an integer 0 or 1, prints True or False
    // through QVariant::toBool.
    if (type == ftBoolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return NumberText(value);
}

class MemoryRecordSet::Field : public RecordField
{
public:
    // Keeps a reference to its owner and a column number and reads the owner's current row on
    // every call. It therefore follows navigation, but RebuildFields destroys it.
    Field(const MemoryRecordSet &owner, int column) : m_owner(owner), m_column(column) {}

    QString FieldName() const override { return Def().Name; }
    TFieldType DataType() const override { return Def().DataType; }
    int Size() const override { return Def().Size; }
    bool IsNull() const override
    {
        const int row = m_owner.CurrentRow();
        // A negative row means there is no current record, and the field then counts as null.
        return row < 0 || m_owner.m_columns[m_column].IsNull(row);
    }
    // Reports read some fields' texts several times per record (a group
    // expression, a total, the field shown) and most only once. A field that
    // has been read twice on one record keeps the text of the row it was
    // read on from then on, until the rows change; the others hand their
    // text over without keeping a copy, which would cost two more atomic
    // reference counts per text.
    QString AsString() const override
    {
        const int row = m_owner.CurrentRow();
        // Value() then gives an invalid QVariant, which FieldValueText prints as an empty string.
        if (row < 0)
            return FieldValueText(Value(), Def().DataType);
        // Both the row and the rows version must match, because appended or cleared rows can put
        // different text at the same row number.
        const bool sameRow = row == m_textRow && m_owner.m_rowsVersion == m_textVersion;
        if (sameRow && m_textKept)
            return m_text;
        // Example: the first read on row 3 returns its text without keeping it. A second read on
        // row 3 sets m_readAgain and keeps the text. On row 4, the first read already keeps its
        // text, because m_readAgain never resets.
        m_readAgain = m_readAgain || sameRow;
        m_textRow = row;
        m_textVersion = m_owner.m_rowsVersion;
        m_textKept = m_readAgain;
        if (!m_readAgain)
            return TextOfRow(row);
        m_text = TextOfRow(row);
        return m_text;
    }
    // A Boolean's text is not its held value's.
    HeldValue Held() const override
    {
        const int row = m_owner.CurrentRow();
        if (row < 0 || Def().DataType == ftBoolean)
            return {};
        return m_owner.m_columns[m_column].HeldAt(row);
    }
    QVariant Value() const override { return m_owner.CurrentValue(m_column); }
    QByteArray BlobBytes() const override
    {
        const QVariant value = m_owner.CurrentValue(m_column);
        if (value.isNull())
            return QByteArray();
        if (value.typeId() == QMetaType::QByteArray)
            return value.toByteArray();
        // Non-byte values become UTF-8 bytes only for blob types, so a memo held as QString still
        // yields bytes while a number field yields none.
        return IsBlobFieldType(Def().DataType) ? value.toString().toUtf8() : QByteArray();
    }

private:
    const FieldDef &Def() const { return m_owner.m_defs[m_column]; }
    QString TextOfRow(int row) const
    {
        const StoredColumn &column = m_owner.m_columns[m_column];
        if (Def().DataType != ftBoolean) {
            // CompactText gives the column's own text where it has one. Booleans skip it and take
            // FieldValueText's True/False text.
            if (std::optional<QString> text = column.CompactText(row))
                return *std::move(text);
        }
        return FieldValueText(column[row], Def().DataType);
    }

    const MemoryRecordSet &m_owner;
    int m_column;
    mutable QString m_text;
    mutable int m_textRow = -1;
    // Compared with m_rowsVersion so that any change to the rows makes m_text stale.
    mutable quint64 m_textVersion = 0;
    mutable bool m_textKept = false;  // m_text holds the text of m_textRow
    mutable bool m_readAgain = false; // some record had this field read twice
};

MemoryRecordSet::MemoryRecordSet(RecordSetEngine engine) : m_engine(engine)
{
}

MemoryRecordSet::~MemoryRecordSet() = default;

// New definitions discard every row and the compiled filter, sort and index, since those refer to
// columns by position. The filter, sort and index texts stay and are compiled again on the next
// SetActive(true).
void MemoryRecordSet::SetFieldDefs(std::vector<FieldDef> defs)
{
    // Stopped first, because the reader's chunks are appended to columns by position and would not
    // fit the new columns.
    StopBackgroundRead();
    m_defs = std::move(defs);
    m_columns.assign(m_defs.size(), {});
    ++m_rowsVersion;
    m_filter = AdoFilter();
    m_sort.clear();
    m_index.clear();
    RebuildFields();
    RebuildView();
}

void MemoryRecordSet::AddFieldDef(const QString &name, TFieldType type, int size)
{
    // Goes through SetFieldDefs, so adding one field also clears all rows.
    std::vector<FieldDef> defs = m_defs;
    defs.push_back({name, type, size});
    SetFieldDefs(std::move(defs));
}

void MemoryRecordSet::AppendRow(std::vector<QVariant> values)
{
    AppendRowValues(values);
}

void MemoryRecordSet::AppendRowValues(const std::vector<QVariant> &values)
{
    // A row must supply one value per field. A mismatch throws before any column changes, so the
    // columns keep equal lengths.
    if (values.size() != m_defs.size())
        throw RecordSetError(QStringLiteral("A row of %1 values for %2 fields")
                                 .arg(values.size())
                                 .arg(m_defs.size()));
    for (size_t i = 0; i < values.size(); ++i)
        m_columns[i].push_back(values[i]);
    ++m_rowsVersion;
    // While the record set is open, each appended row rebuilds the whole view and reruns the
    // filter and sort. While it is closed, rows are only stored.
    if (m_active)
        RebuildView();
}

// Checks that every column reached RowCount() after a row was added column by column, then bumps
// the version and rebuilds the view once.
void MemoryRecordSet::EndAppendedRow()
{
    const size_t rows = RowCount();
    for (const StoredColumn &column : m_columns)
        if (column.size() != rows)
            throw RecordSetError(
                QStringLiteral("A row was appended to only some of %1 fields").arg(m_defs.size()));
    ++m_rowsVersion;
    if (m_active)
        RebuildView();
}

void MemoryRecordSet::ReserveRows(size_t count)
{
    for (auto &column : m_columns)
        column.reserve(count);
}

void MemoryRecordSet::ClearRows()
{
    // The reader is stopped first, so no chunk of the old result arrives after the rows are gone.
    StopBackgroundRead();
    for (auto &column : m_columns)
        column.clear();
    ++m_rowsVersion;
    RebuildView();
}

size_t MemoryRecordSet::HeldBytes() const
{
    size_t bytes = 0;
    for (const StoredColumn &column : m_columns)
        bytes += column.HeldBytes();
    return bytes;
}

void MemoryRecordSet::SetQueryFactory(std::function<std::unique_ptr<RecordSet>()> factory)
{
    m_queryFactory = std::move(factory);
}

void MemoryRecordSet::SetActive(bool active)
{
    if (active == m_active)
        return;
    if (active) {
        OpenData();
        try {
            // Compiled after OpenData, against the definitions in place then. A bad name throws
            // here, and m_active stays false.
            m_filter = AdoFilter::Compile(m_filterText, m_defs);
            m_sort = ParseAdoSort(m_sortText, m_defs);
            // Index field names are separated by semicolons and become commas for the sort parser,
            // so "Name;Id" is read as "Name,Id".
            m_index = ParseAdoSort(QString(m_indexFieldNames).replace(u';', u','), m_defs);
        } catch (...) {
            // A record set that did not open reads nothing more.
            StopBackgroundRead();
            throw;
        }
        m_active = true;
    } else {
        StopBackgroundRead();
        CloseData();
        m_active = false;
    }
    // With a filter, sort or index set, this rebuild waits for every background row (see
    // RebuildView).
    RebuildView();
}

void MemoryRecordSet::ReadInBackground(std::unique_ptr<BackgroundRows> rows)
{
    // A new reader replaces any running one, and the old reader's kept failure and row count are
    // dropped with it.
    StopBackgroundRead();
    m_background = std::move(rows);
}

void MemoryRecordSet::StopBackgroundRead()
{
    m_background.reset();
    m_readFailure.reset();
    m_countedRows.reset();
    m_rowsReserved = false;
}

void MemoryRecordSet::TakeReadRows(bool wait)
{
    ReserveCountedRows();
    // Each chunk holds one column store per field, appended to the column at the same position.
    for (ColumnStore &chunk : m_background->Take(wait))
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_columns[i].Append(std::move(chunk[i]));
    // While rows arrive the view is neither filtered nor sorted: it grows
    // with the held rows.
    if (m_active)
        for (size_t row = m_view.size(); row < RowCount(); ++row)
            m_view.push_back(static_cast<int>(row));
    // The failure is moved out before the reader is dropped. It is thrown only when a caller needs
    // rows the reader never delivered.
    if (m_background->Ended()) {
        std::optional<QString> failure = m_background->Failure();
        m_background.reset();
        m_readFailure = std::move(failure);
    }
}

// Once the count of the result is known, the view takes room for all of it
// rather than growing and moving its rows again and again. The columns need
// none: the chunks are taken in as they came.
void MemoryRecordSet::ReserveCountedRows()
{
    if (!m_countedRows || m_rowsReserved)
        return;
    m_rowsReserved = true;
    // The flag is set even while the record set is closed, so the count is applied at most once
    // per reader.
    if (m_active)
        m_view.reserve(static_cast<size_t>(std::max(*m_countedRows, 0)));
}

bool MemoryRecordSet::TakeMoreRows()
{
    // Waits on the reader until the view grows or the reader ends. For example, with 10 rows in
    // the view it returns true as soon as an 11th arrives.
    const size_t held = m_view.size();
    while (m_background && m_view.size() == held)
        TakeReadRows(true);
    if (m_view.size() > held)
        return true;
    // No new rows and a kept failure mean the result was cut short. The record set then closes and
    // throws instead of reporting a normal end.
    if (m_readFailure)
        FailBackgroundRead();
    return false;
}

void MemoryRecordSet::TakeRemainingRows()
{
    while (m_background)
        TakeReadRows(true);
}

void MemoryRecordSet::RequireAllRows()
{
    TakeRemainingRows();
    if (m_readFailure)
        FailBackgroundRead();
}

// A result cut short by a failure is never handed on as a whole one: the
// record set closes with the reader's message.
void MemoryRecordSet::FailBackgroundRead()
{
    // Copied first because SetActive(false) stops the reader, and that resets m_readFailure.
    const QString message = *m_readFailure;
    SetActive(false);
    ClearRows();
    throw RecordSetError(message);
}

int MemoryRecordSet::CountRowsToCome()
{
    if (!m_countedRows && m_background) {
        // The reader stays paused for the count, so ReadEnded and the engine's count are seen at
        // the same point of the read.
        const std::unique_lock paused = m_background->Pause();
        // Once the reader is past the last row the engine's count may no
        // longer see the same data; the rows themselves are at hand then.
        if (!m_background->ReadEnded())
            m_countedRows = CountAllRows();
    }
    // A count is used only while no failure is kept. Otherwise every row is taken, which throws on
    // a failure, and the view's size is returned.
    if (m_countedRows && !m_readFailure)
        return *m_countedRows;
    RequireAllRows();
    return static_cast<int>(m_view.size());
}

void MemoryRecordSet::CheckActive() const
{
    if (!m_active)
        throw RecordSetError(
            QStringLiteral("Cannot perform this operation on a closed record set"));
}

void MemoryRecordSet::First()
{
    CheckActive();
    // m_position indexes m_view, not the stored rows.
    m_position = 0;
    m_bof = true;
    m_eof = m_view.empty();
}

void MemoryRecordSet::Next()
{
    CheckActive();
    // The reader is asked for more rows only once the view is used up. Next past the last row
    // leaves m_position on that row and sets EOF.
    if (m_position + 1 < static_cast<int>(m_view.size()) || TakeMoreRows()) {
        ++m_position;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void MemoryRecordSet::Prior()
{
    CheckActive();
    // Prior at the first row sets BOF and leaves the position at 0.
    if (m_position > 0) {
        --m_position;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

FieldDef MemoryRecordSet::FieldDefAt(int index) const
{
    if (index < 0 || index >= FieldDefCount())
        throw RecordSetError(QStringLiteral("Field index %1 out of range").arg(index));
    return m_defs[index];
}

RecordField &MemoryRecordSet::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        throw RecordSetError(QStringLiteral("Field index %1 out of range").arg(index));
    return *m_fields[index];
}

// Reports ask for the same few names on every record, so each name as asked
// remembers its answer (misses too) until the field definitions change.
RecordField *MemoryRecordSet::FindField(const QString &name)
{
    // A string held here shares its characters, which cannot change while
    // shared; strings over characters they do not own are not held.
    const bool holdable = name.data_ptr().isMutable();
    if (holdable) {
        // Names are matched by character pointer and length rather than by content, so the same
        // QString passed again is found with no string comparison.
        for (const RecentName &recent : m_recentNames)
            if (recent.Name.constData() == name.constData() && recent.Name.size() == name.size())
                return recent.Index < 0 ? nullptr : m_fields[recent.Index].get();
    }
    const int found = FieldIndexOf(name);
    if (holdable) {
        // The slots form a ring, and m_nextRecentName wraps to 0 after the last slot, so the
        // oldest name is overwritten first.
        m_recentNames[m_nextRecentName] = {name, found};
        m_nextRecentName = (m_nextRecentName + 1) % m_recentNames.size();
    }
    return found < 0 ? nullptr : m_fields[found].get();
}

// Names match case-insensitively, and a miss is remembered as -1.
int MemoryRecordSet::FieldIndexOf(const QString &name)
{
    const auto known = m_fieldLookup.constFind(name);
    if (known != m_fieldLookup.cend())
        return known.value();
    int found = -1;
    // With duplicate names, the first definition wins.
    for (size_t i = 0; i < m_defs.size() && found < 0; ++i)
        if (m_defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            found = static_cast<int>(i);
    // The cache is emptied outright once it holds MaxRememberedNames names, which bounds its size
    // when many distinct names are asked for.
    if (m_fieldLookup.size() >= MaxRememberedNames)
        m_fieldLookup.clear();
    m_fieldLookup.insert(name, found);
    return found;
}

// A closed record set keeps the texts as they are and checks them on opening,
// when its field definitions are known.
void MemoryRecordSet::SetFilter(const QString &text)
{
    // The new text is compiled first and kept only if it compiles, so a bad filter leaves the
    // previous one in force.
    if (m_active) {
        m_filter = AdoFilter::Compile(text, m_defs);
        m_filterText = text;
        // A filter that is not switched on does not change the view, so no rebuild is needed.
        if (m_filtered)
            RebuildView();
    } else {
        m_filterText = text;
    }
}

void MemoryRecordSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    RebuildView();
}

// A text that fails to parse throws and leaves the old sort and text in place. On a closed record
// set, RebuildView only empties the view.
void MemoryRecordSet::SetSort(const QString &text)
{
    if (m_active)
        m_sort = ParseAdoSort(text, m_defs);
    m_sortText = text;
    RebuildView();
}

void MemoryRecordSet::SetIndexFieldNames(const QString &names)
{
    if (m_active)
        m_index = ParseAdoSort(QString(names).replace(u';', u','), m_defs);
    m_indexFieldNames = names;
    RebuildView();
}

RecordSetParam &MemoryRecordSet::Param(int index)
{
    if (index < 0 || index >= ParamCount())
        throw RecordSetError(QStringLiteral("Parameter index %1 out of range").arg(index));
    return m_params[index];
}

void MemoryRecordSet::RemoveParam(int index)
{
    if (index < 0 || index >= ParamCount())
        throw RecordSetError(QStringLiteral("Parameter index %1 out of range").arg(index));
    m_params.erase(m_params.begin() + index);
}

std::unique_ptr<RecordSet> MemoryRecordSet::NewQuery() const
{
    if (!m_queryFactory)
        throw RecordSetError(QStringLiteral("This record set cannot run queries"));
    return m_queryFactory();
}

QVariant MemoryRecordSet::CurrentValue(int column) const
{
    const int row = CurrentRow();
    // Out-of-range columns and a missing current row give an invalid QVariant rather than
    // throwing.
    if (row < 0 || column < 0 || column >= static_cast<int>(m_columns.size()))
        return QVariant();
    return m_columns[column][row];
}

void MemoryRecordSet::RebuildFields()
{
    // The cached indices and recent names refer to the old definitions, so they are dropped. The
    // old Field objects are destroyed here, so pointers that FindField returned earlier stop being
    // valid.
    m_fieldLookup.clear();
    m_recentNames = {};
    m_fields.clear();
    for (size_t i = 0; i < m_defs.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(*this, static_cast<int>(i)));
    FieldsRebuilt();
}

void MemoryRecordSet::RebuildView()
{
    // A filter, sort or index needs every row at once, so the background reader is drained first,
    // and a failed read throws here.
    if (m_active && (m_filtered || !m_sort.empty() || !m_index.empty()))
        RequireAllRows();
    m_view.clear();
    if (m_active) {
        const size_t rows = RowCount();
        m_view.reserve(rows);
        for (size_t row = 0; row < rows; ++row)
            if (!m_filtered || m_filter.Matches(m_columns, row))
                m_view.push_back(static_cast<int>(row));
        // A sort set through SetSort takes precedence, and the index field names apply only when
        // no sort is set.
        SortRows(m_view, m_columns, m_sort.empty() ? m_index : m_sort, m_defs);
    }
    // Every rebuild returns to the first record, so changing the filter or sort while stepping
    // through the rows restarts the walk.
    m_position = 0;
    m_bof = true;
    m_eof = m_view.empty();
}
