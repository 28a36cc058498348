#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QStringView>
#include <QTransform>
#include <optional>

// A drawing device that takes the canvas's drawing in device coordinates
// directly instead of through a QPainter, so that a writer of its own (the
// PDF export) draws text without shaping it again on every call. A paint
// device that also is a sink gets these calls from the canvas; whatever the
// canvas still sends through its painter is drawing the sink cannot take,
// and the device's paint engine reports it (CanDrawEverything).
class CanvasSink
{
public:
    virtual ~CanvasSink() = default;

    // The clip in device coordinates for what follows; none for the page.
    virtual void SetClip(const std::optional<QRegion> &clip) = 0;
    virtual void FillRect(const QRect &rect, QColor color) = 0;
    virtual void FillPath(const QPainterPath &path, QColor color) = 0;
    virtual void StrokePath(const QPainterPath &path, const QPen &pen) = 0;
    virtual void DrawImage(const QRectF &target, const QImage &image, const QRect &source) = 0;

    // Text: a face for a font (-1 when the sink cannot draw with it), the
    // advance of a text in device units (-1 when it cannot draw that text),
    // and a text drawn from a baseline origin, then placed by the transform.
    virtual int FaceOf(const QFont &font) = 0;
    virtual int TextAdvance(int face, QStringView text) = 0;
    virtual void DrawText(int face, const QTransform &placement, QPointF origin, QStringView text,
                          QColor color) = 0;

    // Drawing the sink has no call for: the whole output must be made
    // another way.
    virtual void Unsupported() = 0;
};
