#pragma once

class QPagedPaintDevice;

// What the page drawing needs to know of a paper device, in its pixels:
// the whole sheet, the unprintable offset of the printable area, the
// printable area itself and the resolution. Printers and PDF writers both
// fill it, so the engine never needs the print module.
struct PrinterMetrics
{
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    int PixelsPerInchX = 0;
    int PixelsPerInchY = 0;
    int PageWidth = 0;
    int PageHeight = 0;
    bool Landscape = false;

    friend bool operator==(const PrinterMetrics &, const PrinterMetrics &) = default;
};

// The metrics of the device's current page layout (its margins standing for
// the unprintable border).
PrinterMetrics PrinterMetricsOf(const QPagedPaintDevice &device);
