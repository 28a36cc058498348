#pragma once

// A report bound to an in-memory record set, for the tests of the function
// library, the object values, the aggregates and the scripts.

#include "model/engine_state.h"
#include "model/printables.h"
#include "model/trozedazi.h"
#include "platform/memory_recordset.h"

#include <QVariant>
#include <memory>
#include <vector>

struct ReportWithData
{
    TROZedazi report;
    std::shared_ptr<MemoryRecordSet> data = std::make_shared<MemoryRecordSet>();

    ReportWithData(std::vector<FieldDef> fields, std::vector<std::vector<QVariant>> rows)
    {
        // ODBC keeps trailing blanks of strings, which some cases need.
        report.SetDataSourceType(dstODBC);
        data->SetFieldDefs(std::move(fields));
        for (auto &row : rows)
            data->AppendRow(std::move(row));
        data->Open();
        data->First();
        report.Dataset = data;
    }

    template <class T> T *Add(int band = biData) { return CreatePrintable<T>(report.Bands(band)); }

    // Moves to the 1-based record n and keeps the formatter's counter with it.
    void GoTo(int n)
    {
        data->First();
        for (int i = 1; i < n; ++i)
            data->Next();
        report.RecNo = n;
    }
};

// Sets FormattingInProgress for the scope of a test.
class FormattingScope
{
public:
    FormattingScope() : m_saved(FormattingInProgress()) { FormattingInProgress() = true; }
    ~FormattingScope() { FormattingInProgress() = m_saved; }

private:
    bool m_saved;
};
