#include "platform/printer_metrics.h"

#include "platform/rounding.h"

#include <QPageLayout>
#include <QPagedPaintDevice>

namespace {
// Paper sizes and margins are exact in millimetres; Qt's own pixel rectangles
// go through points and come out a pixel off.
int Pixels(double millimetres, int dpi)
{
    return RoundHalfEven(millimetres * dpi / 25.4);
}
} // namespace

PrinterMetrics PrinterMetricsOf(const QPagedPaintDevice &device)
{
    const QPageLayout layout = device.pageLayout();
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    PrinterMetrics m;
    m.PixelsPerInchX = dpiX;
    m.PixelsPerInchY = dpiY;
    m.PhysicalWidth = Pixels(full.width(), dpiX);
    m.PhysicalHeight = Pixels(full.height(), dpiY);
    m.PhysicalOffsetX = Pixels(paint.left() - full.left(), dpiX);
    m.PhysicalOffsetY = Pixels(paint.top() - full.top(), dpiY);
    m.PageWidth = Pixels(paint.width(), dpiX);
    m.PageHeight = Pixels(paint.height(), dpiY);
    m.Landscape = layout.orientation() == QPageLayout::Landscape;
    return m;
}
