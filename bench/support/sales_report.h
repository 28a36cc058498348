#pragma once

#include "platform/memory_recordset.h"

#include <memory>

class TROZedazi;

// The benchmark report: sales rows of a region, item, quantity and price,
// the region changing every 500 rows; bench/make_sales_data.py writes the
// same rows for the outside comparisons.
std::shared_ptr<MemoryRecordSet> SalesRecords(int count);
// A page header, group header and totals, six data columns and a page footer
// with the page count.
void BuildSalesReport(TROZedazi &report);
