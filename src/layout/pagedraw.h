#pragma once

#include "platform/geometry.h"

#include <cstdint>
#include <functional>
#include <optional>

class Canvas;
class TROZedazi;
class TKZPrintable;

// The whole page (margins included) in current screen pixels.
int PageWidthOf(const TROZedazi &report);
int PageHeightOf(const TROZedazi &report);

// The printer page DrawPage prints on; the printing code supplies it.
struct PrinterPage
{
    Canvas *PrinterCanvas = nullptr;
    int PixelsPerInchX = 600;
    int PixelsPerInchY = 600;
    int PageWidth = 0; // printable area in device pixels
    int PageHeight = 0;
};
std::function<std::optional<PrinterPage>()> &CurrentPrinterPageProvider();

// Reads every object record of a stored page into a short-lived object of
// its kind in the reading state and hands it over: its properties and its
// rectangle (in current screen pixels) hold the record's values. Find and
// the exporters walk pages through this. The report is not marked modified.
void ForEachStoredObject(TROZedazi &report, int32_t pageNumber,
                         const std::function<void(int32_t kind, TKZPrintable &object,
                                                  const TRect &rect, bool visible)> &visit);
// As ForEachStoredObject, for readers that take no more of a text record than
// its kind, rectangle, visibility and text: one label, whose text alone is
// set, serves every text record (meaningful only while visible). Bands and
// plain objects give their kind, rectangle and visibility only: one object
// per kind, its properties unset, serves them. Other records come as
// ForEachStoredObject hands them.
void ForEachStoredText(TROZedazi &report, int32_t pageNumber,
                       const std::function<void(int32_t kind, TKZPrintable &object,
                                                const TRect &rect, bool visible)> &visit);
