#pragma once

#include <cstdint>

// Values are part of the template formats and of the page store; keep them fixed.
enum TKZDataSourceType : int32_t
{
    dstBDE = 0,
    dstADO = 1,
    dstODBC = 2,
    dstKZ = 3,
    dstInterbase = 4,
    dstOracle = 5,
    dstDBISAM = 6,
    dstAbsoluteDatabase = 7,
    dstFolderAndFile = 8,
    dstTextFile = 9,
    dstList = 10,
};

// Folder listings, text files and value lists keep their records in DataList.
inline bool IsListKind(TKZDataSourceType kind)
{
    return kind == dstFolderAndFile || kind == dstTextFile || kind == dstList;
}

// Tells Draw whether to write its page record, read it back or only paint.
enum TKZObjectState : int32_t
{
    osInactive = 0,
    osDesign = 1,
    osReading = 2,
    osWriting = 3,
    osDrawing = 4,
    osLiteDrawing = 5,
};

enum TKZImageType : int32_t
{
    itAutoDetect = 0,
    itBitmap = 1,
    itMetafile = 2,
    itIcon = 3,
    itJPEG = 4,
    itGIF = 5,
    itPNG = 6,
};

// Calculation levels select record counters and aggregate collections.
enum TKZCalcType : int32_t
{
    ctReport = 0,
    ctPage = 1,
    ctGroup = 2,
    ctSubGroup1 = 3,
    ctSubGroup2 = 4,
};

// Fixed band indexes; they are stored in templates and page stores.
enum TKZBandIndex : int32_t
{
    biPageHeader = 0,
    biReportTitle = 1,
    biColumnHeader = 2,
    biGroupHeader = 3,
    biData = 4,
    biGroupTotals = 5,
    biPageTotals = 6,
    biTotals = 7,
    biPageFooter = 8,
    biSubGroup1Header = 9,
    biSubGroup2Header = 10,
    biSubGroup1Totals = 11,
    biSubGroup2Totals = 12,
};
inline constexpr int BandCount = 13;
