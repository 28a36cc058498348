/*
 * Keeps one lazily read set of screen metrics for the whole process and derives from it millimetre
 * factors, a default A4 page size and a default band height. Overriding with a non-positive DPI
 * rereads the screen but keeps any installed page size.
 */
#include "model/screen.h"

#include "platform/device_metrics.h"
#include "platform/rounding.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <optional>

namespace {
struct Metrics
{
    int dpiX = 96;
    int dpiY = 96;
    std::optional<QSize> pageSize;
};

Metrics ReadScreen()
{
    Metrics m;
    m.dpiX = ::ScreenPixelsPerInchX();
    m.dpiY = ::ScreenPixelsPerInchY();
    return m;
}

Metrics &Current()
{
    static Metrics metrics = ReadScreen();
    return metrics;
}
} // namespace

namespace ScreenMetrics {
double ScreenPixInMMx()
{
    // At 25.4 mm per inch, 96 DPI gives about 3.78 pixels per millimetre.
    return Current().dpiX / 25.4;
}

double ScreenPixInMMy()
{
    return Current().dpiY / 25.4;
}

int ScreenPixelsPerInchX()
{
    return Current().dpiX;
}

int ScreenPixelsPerInchY()
{
    return Current().dpiY;
}

QSize DefaultPageSizePix()
{
    if (Current().pageSize)
        return *Current().pageSize;
    // At 96 DPI this gives 794 × 1123 pixels.
    return QSize(RoundHalfEven(210.0 * ScreenPixInMMx()), RoundHalfEven(297.0 * ScreenPixInMMy()));
}

void SetDefaultPageSizePix(QSize size)
{
    Current().pageSize = size;
}

int DefaultBandHeightPix()
{
    // Font metrics need a GUI application, so without one a 12-pixel text line is assumed.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 12 + 3;
    return QFontMetrics(QGuiApplication::font()).height() + 3;
}

void OverrideScreenDpi(int dpiX, int dpiY)
{
    if (dpiX <= 0 || dpiY <= 0) {
        const QSize kept = Current().pageSize.value_or(QSize());
        Current() = ReadScreen();
        if (kept.isValid())
            Current().pageSize = kept;
        return;
    }
    Current().dpiX = dpiX;
    Current().dpiY = dpiY;
}
} // namespace ScreenMetrics
