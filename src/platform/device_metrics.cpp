/*
 * Reports the primary screen's logical DPI, rounded half-even, and its colour depth. Without a
 * QGuiApplication or a primary screen it falls back to 96 DPI and 24 bits.
 */
#include "platform/device_metrics.h"

#include "platform/rounding.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr int DefaultPixelsPerInch = 96;

QScreen *PrimaryScreen()
{
    if (QGuiApplication::instance() == nullptr)
        return nullptr;
    return QGuiApplication::primaryScreen();
}
} // namespace

int ScreenPixelsPerInchX()
{
    QScreen *screen = PrimaryScreen();
    // Half-even rounding sends 96.5 to 96 and 97.5 to 98.
    return screen ? RoundHalfEven(screen->logicalDotsPerInchX()) : DefaultPixelsPerInch;
}

int ScreenPixelsPerInchY()
{
    QScreen *screen = PrimaryScreen();
    return screen ? RoundHalfEven(screen->logicalDotsPerInchY()) : DefaultPixelsPerInch;
}

int ScreenBitsPerPixel()
{
    QScreen *screen = PrimaryScreen();
    return screen ? screen->depth() : 24;
}
