#pragma once

#include "platform/memory_recordset.h"

#include <memory>

class TROZedazi;

// The in-process benchmark report: sales rows of a region, item, quantity
// and price, the region changing every 500 rows. The comparisons with
// outside programs use bench/report/bench_report.dtt instead.
std::shared_ptr<MemoryRecordSet> SalesRecords(int count);
// A page header, group header and totals, six data columns and a page footer
// with the page count.
void BuildSalesReport(TROZedazi &report);
