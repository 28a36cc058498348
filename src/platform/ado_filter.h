#pragma once

#include "platform/recordset.h"
#include "platform/stored_column.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

// Record values stored by column: Columns[column][row].
using ColumnStore = std::vector<StoredColumn>;

// A filter text of the ADO syntax compiled against a set of field
// definitions: comparisons (=, <>, <, >, <=, >=, LIKE) of a field with a
// quoted string, a number, a #date# or NULL, joined with AND, OR and
// parentheses. Strings compare without case; LIKE takes * and % as wildcards.
class AdoFilter
{
public:
    // Throws RecordSetError for a text that does not parse or names an
    // unknown field. An empty text gives a filter that keeps every record.
    static AdoFilter Compile(const QString &text, const std::vector<FieldDef> &defs);

    // Keeps every record.
    AdoFilter();
    AdoFilter(AdoFilter &&) noexcept;
    AdoFilter &operator=(AdoFilter &&) noexcept;
    ~AdoFilter();

    bool Matches(const ColumnStore &columns, size_t row) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

struct SortColumn
{
    int Column = 0;
    bool Descending = false;
};

// Parses the ADO sort text, a "," separated list of field names each with an
// optional ASC or DESC. Throws RecordSetError for an unknown field or a bad word.
std::vector<SortColumn> ParseAdoSort(const QString &text, const std::vector<FieldDef> &defs);

// The order of the given rows by the sort columns; stable, nulls first.
void SortRows(std::vector<int> &rows, const ColumnStore &columns,
              const std::vector<SortColumn> &sort, const std::vector<FieldDef> &defs);

// Reads the date-time of a #...# literal: ISO (yyyy-mm-dd) or US (m/d/yyyy)
// dates with an optional time.
std::optional<QDateTime> ParseFilterDateTime(const QString &text);
