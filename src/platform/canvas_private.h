#pragma once

// Internals shared by the canvas's translation units.
#include "platform/canvas.h"
#include "platform/errors.h"

#include <QFontMetrics>
#include <QPainter>

struct Canvas::FontCache
{
    CanvasFont font;
    int deviceHeight = 0;
    QFont qfont;
    QFontMetrics metrics;
    // Asked for on every text; the metrics look the font engine up each time.
    int ascent = 0;
    int height = 0;
    int sinkFace = -1; // the face of a sink device, -1 when it has none
};

struct Canvas::Ink
{
    QColor color;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    bool draw = true;
};
