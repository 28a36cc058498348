#pragma once

#include "connect/excel_reader.h"

#include <QString>
#include <QStringList>

// The parts of an Office Open XML workbook (.xlsx, .xlsm) that tables need.
struct XlsxSheetList
{
    QStringList Names;
    QStringList Entries; // zip entry of each sheet, "xl/worksheets/sheet1.xml"
};

// Throws RecordSetError when the file is no readable workbook.
XlsxSheetList ReadXlsxSheetList(const QString &path);
CellGrid ReadXlsxCells(const QString &path, const QString &sheetEntry);
