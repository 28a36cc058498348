#pragma once

#include "platform/ado_filter.h"
#include "platform/background_rows.h"
#include "platform/recordset.h"

#include <QHash>
#include <array>
#include <functional>

// A client-side record set over rows held in memory. Tests fill it directly;
// the database engines fill it when they open (override OpenData), and may
// leave the rest of a result to a reader thread: its rows are taken in as the
// cursor reaches them, and whatever needs every row (the record count, a
// filter, an order) waits for them all. Filtering and sorting run here, over
// the held rows.
class MemoryRecordSet : public RecordSet
{
public:
    explicit MemoryRecordSet(RecordSetEngine engine = RecordSetEngine::ADO);
    ~MemoryRecordSet() override;

    // --- filling ---
    // Replaces the field definitions and drops every row.
    void SetFieldDefs(std::vector<FieldDef> defs);
    void AddFieldDef(const QString &name, TFieldType type, int size = 0);
    // One value per field definition, in their order; a null QVariant is NULL.
    void AppendRow(std::vector<QVariant> values);
    // The same, for a reader that fills one row buffer again and again.
    void AppendRowValues(const std::vector<QVariant> &values);
    // For a reader that puts a row's values straight into the columns, one
    // StoredColumn append each in field order, then ends the row.
    StoredColumn &AppendingColumn(int column) { return m_columns[static_cast<size_t>(column)]; }
    void EndAppendedRow();
    void ReserveRows(size_t count);
    void ClearRows();
    // The rows held so far; more may come while ReadingInBackground.
    size_t RowCount() const { return m_columns.empty() ? 0 : m_columns.front().size(); }
    // Bytes held for the values of the rows held so far, to measure the store.
    size_t HeldBytes() const;
    // Makes NewQuery hand out the factory's record sets.
    void SetQueryFactory(std::function<std::unique_ptr<RecordSet>()> factory);
    void SetDatabaseIsSQLBased(bool sqlBased) { m_sqlBased = sqlBased; }
    bool ReadingInBackground() const { return m_background != nullptr; }
    // Takes in every row still to come from a reader thread; a failed read
    // is raised when the cursor or a caller needs the rows past it.
    void TakeRemainingRows();

    // --- RecordSet ---
    RecordSetEngine Engine() const override { return m_engine; }
    bool DatabaseIsSQLBased() const override { return m_sqlBased; }
    bool Active() const override { return m_active; }
    void SetActive(bool active) override;
    int CommandTimeout() const override { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) override { m_commandTimeout = seconds; }
    bool ReadOnly() const override { return m_readOnly; }
    void SetReadOnly(bool readOnly) override { m_readOnly = readOnly; }
    CommandType GetCommandType() const override { return m_commandType; }
    void SetCommandType(CommandType type) override { m_commandType = type; }

    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override { return m_eof; }
    bool Bof() const override { return m_bof; }
    bool IsEmpty() const override { return m_view.empty(); }
    int RecordCount() const override
    {
        if (m_background || m_readFailure)
            return const_cast<MemoryRecordSet *>(this)->CountRowsToCome();
        return static_cast<int>(m_view.size());
    }
    int RecNo() const override { return m_view.empty() ? 0 : m_position + 1; }

    int FieldDefCount() const override { return static_cast<int>(m_defs.size()); }
    FieldDef FieldDefAt(int index) const override;
    int FieldCount() const override { return static_cast<int>(m_fields.size()); }
    RecordField &Fields(int index) override;
    RecordField *FindField(const QString &name) override;

    QString Filter() const override { return m_filterText; }
    void SetFilter(const QString &text) override;
    bool Filtered() const override { return m_filtered; }
    void SetFiltered(bool filtered) override;
    QString Sort() const override { return m_sortText; }
    void SetSort(const QString &text) override;
    QString IndexFieldNames() const override { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names) override;

    QString SQL() const override { return m_sql; }
    void SetSQL(const QString &text) override { m_sql = text; }
    int ParamCount() const override { return static_cast<int>(m_params.size()); }
    RecordSetParam &Param(int index) override;
    void RemoveParam(int index) override;
    void AddParam(RecordSetParam param) { m_params.push_back(std::move(param)); }

    std::unique_ptr<RecordSet> NewQuery() const override;

    // The value of a field in the current record; null when there is none.
    QVariant CurrentValue(int column) const;

protected:
    // Called on opening, before the field definitions are refreshed and the
    // records are ordered; engines fetch their rows here.
    virtual void OpenData() {}
    virtual void CloseData() {}
    // Hands the rows after the ones appended so far to a reader thread; the
    // record set owns it from here.
    void ReadInBackground(std::unique_ptr<BackgroundRows> rows);
    // Stops a reader thread and drops what it has not handed over; engines
    // call it before they free what the reader reads from.
    void StopBackgroundRead();
    // The number of rows of the whole result while the reader is held
    // between chunks; nothing when the engine cannot tell without reading
    // them all.
    virtual std::optional<int> CountAllRows() { return std::nullopt; }

private:
    class Field;

    // The held row under the cursor; -1 when there is none.
    int CurrentRow() const { return !m_active || m_view.empty() ? -1 : m_view[m_position]; }
    // The index of the field of that name (without case), -1 for none.
    int FieldIndexOf(const QString &name);
    void RebuildFields();
    void RebuildView();
    void CheckActive() const;
    // Past the rows in the view: takes in the reader's next rows; false at
    // the end of the result.
    bool TakeMoreRows();
    void TakeReadRows(bool wait);
    void ReserveCountedRows();
    void RequireAllRows();
    int CountRowsToCome();
    [[noreturn]] void FailBackgroundRead();

    RecordSetEngine m_engine;
    bool m_sqlBased = false;
    bool m_active = false;
    int m_commandTimeout = 30;
    bool m_readOnly = false;
    CommandType m_commandType = CommandType::Text;

    std::vector<FieldDef> m_defs;
    std::vector<std::unique_ptr<Field>> m_fields;
    static constexpr qsizetype MaxRememberedNames = 256;
    QHash<QString, int> m_fieldLookup; // name as asked -> field index, -1 for none
    // The names asked for last, held so that the same string asked again is
    // known by the address of its characters, without hashing them.
    struct RecentName
    {
        QString Name;
        int Index = -1;
    };
    std::array<RecentName, 8> m_recentNames;
    size_t m_nextRecentName = 0;
    ColumnStore m_columns;
    std::unique_ptr<BackgroundRows> m_background;
    std::optional<QString> m_readFailure; // met by the reader, not raised yet
    std::optional<int> m_countedRows;     // of the result being read
    bool m_rowsReserved = false;          // room taken for the counted rows
    quint64 m_rowsVersion = 0;            // changes whenever held values may have changed

    QString m_filterText;
    AdoFilter m_filter;
    bool m_filtered = false;
    QString m_sortText;
    std::vector<SortColumn> m_sort;
    QString m_indexFieldNames;
    std::vector<SortColumn> m_index;

    std::vector<int> m_view; // visible rows in their order
    int m_position = 0;
    bool m_eof = true;
    bool m_bof = true;

    QString m_sql;
    std::vector<RecordSetParam> m_params;
    std::function<std::unique_ptr<RecordSet>()> m_queryFactory;
};

// The text of a field value as record sets give it (see RecordField::AsString).
QString FieldValueText(const QVariant &value, TFieldType type);
