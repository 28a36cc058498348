#pragma once

#include "layout/pagerecords.h"
#include "platform/geometry.h"

class Canvas;

// Painting of stored records. Rectangles are in the canvas's logical units,
// already rescaled to the current screen.

// Background fill and frame lines; returns the rectangle left inside the frame.
TRect PaintBackgroundAndFrame(Canvas &canvas, const CommonPart &part, const TRect &rect);

// The text of a text record, horizontal or rotated. fontPixelsPerInch turns
// the stored point size into a font height.
void PaintText(Canvas &canvas, const TextPart &part, const TRect &rect, int fontPixelsPerInch);

// The text a stored text shows: one that still holds the page-count
// placeholder (page drawn while formatting runs) shows "...".
QString TextToShow(const QString &stored);

void PaintShape(Canvas &canvas, const ShapePart &part, const TRect &rect);
void PaintCheckBox(Canvas &canvas, const CheckBoxPart &part, const TRect &rect);
void PaintPicture(Canvas &canvas, const PicturePart &part, const TRect &rect);

// Side of the check box square for a rectangle of the given size.
int CheckBoxSide(int width, int height);

// Reference point of rotated text inside rect (already shrunk), for an angle
// of 1 to 359 degrees, the alignment and the height s of "I" in the font.
QPoint RotatedTextOrigin(const TRect &rect, int angle, int align, int s);
