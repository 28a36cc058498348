#pragma once

#include "connect/desktop_table.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The cells of one sheet by row and column: a double, a QString, a bool, a
// QDate, QDateTime or QTime, or a null QVariant for an empty cell.
using CellGrid = std::vector<std::vector<QVariant>>;

// Excel workbooks as tables: .xls through FreeXL, .xlsx and .xlsm read from
// their zip container. A sheet is a table, named as Excel's own drivers name
// it ("Sales$", "[Sales$]") or plainly ("Sales"). The first row gives the
// field names unless the connection says HDR=NO (the fields are then F1, F2,
// ...). A column's type comes from its cells: Boolean, Integer, Float, Date,
// DateTime or Time when every filled cell agrees, else Text.
class ExcelWorkbook
{
public:
    // Throws RecordSetError when the file is missing, damaged or of another kind.
    explicit ExcelWorkbook(const QString &path);

    // The sheets in workbook order.
    const QStringList &SheetNames() const { return m_sheets; }
    // The sheet names as the catalog lists them ("Sales$").
    QStringList TableNames() const;
    // The sheet a table name means; empty when none.
    QString SheetOfTable(const QString &tableName) const;
    // Throws RecordSetError naming the workbook's sheets when there is no such sheet.
    DesktopTable ReadTable(const QString &tableName, bool headerRow = true) const;

    // The cells as the file holds them, for the table builder and the tests.
    CellGrid ReadCells(const QString &sheet) const;

    static bool IsWorkbookFile(const QString &path);

private:
    QString m_path;
    bool m_openXml = false;
    QStringList m_sheets;
    // Open XML: the zip entry of each sheet.
    QStringList m_sheetEntries;
};

// A table from a sheet's cells: the header row's texts as field names, types
// from the cells below.
DesktopTable TableFromCells(const CellGrid &cells, bool headerRow);

// Whether an Excel number format shows a date or a time ("yyyy-mm-dd",
// "h:mm", built-in formats 14 to 22 and 45 to 47).
enum class NumberFormatKind
{
    Number,
    Date,
    DateTime,
    Time
};
NumberFormatKind ClassifyNumberFormat(int builtInId, const QString &formatCode);
// A cell's serial day number as the value its format shows.
QVariant SerialDateValue(double serial, NumberFormatKind kind, bool date1904);
