#pragma once

#include <cstdint>

// Database kinds; they switch SQL dialect rules and connection handling.
// The values are stored in connection lists, so they never change.
enum TDBDrv : int32_t
{
    ddNoMatter = 0,
    ddUnknown = 1,
    ddDBASE = 2,
    ddPDOX = 3,
    ddASCII = 4,
    ddTXT = 5,
    ddHTML = 6,
    ddSQL = 7,
    ddACCESS = 8,
    ddIB = 9,
    ddFB = 10,
    ddPGSQL = 11,
    ddIngres = 12,
    ddSQLBase = 13,
    ddPervasive = 14,
    ddORA = 15,
    ddMSSQL = 16,
    ddMSSQLCE = 17,
    ddMYSQL = 18,
    ddSYBASE = 19,
    ddINFORMIX = 20,
    ddDB2 = 21,
    ddSQLite = 22,
    ddDBISAM = 23,
    ddAbsDB = 24,
    ddLotus = 25,
    ddExcel = 26,
    ddExcelOLE = 27,
    ddWordOLE = 28,
    ddExcelXML = 29,
    ddXML = 30,
    ddCSV = 31,
    ddRTF = 32,
    ddDBASESimple = 33,
    ddFoxPro = 34,
    ddVFoxPro = 35,
    ddSQLAnywhere = 36,
};
