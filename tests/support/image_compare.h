#pragma once

#include <QImage>
#include <cstdint>
#include <cstdlib>

// Share of pixels whose colours differ by more than a quarter of the range in
// any channel: two renderings of one page agree when it stays small.
inline double DifferingShare(const QImage &a, const QImage &b)
{
    int64_t differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                         std::abs(qBlue(p) - qBlue(q)) > 64;
        }
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}
