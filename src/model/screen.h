#pragma once

#include <QSize>

// Process-wide screen metrics, taken once from the primary screen (96 DPI
// without one). Reports copy them at creation; Init receives them again.
namespace ScreenMetrics {
double ScreenPixInMMx();
double ScreenPixInMMy();
int ScreenPixelsPerInchX();
int ScreenPixelsPerInchY();

// A4 in screen pixels until the printer code installs the printer's page.
QSize DefaultPageSizePix();
void SetDefaultPageSizePix(QSize size);

// One text line of the screen's default font: height of "I" plus 3 pixels.
int DefaultBandHeightPix();

// Lets tests and headless runs pin the metrics (dpi <= 0 restores the screen's).
void OverrideScreenDpi(int dpiX, int dpiY);
} // namespace ScreenMetrics
