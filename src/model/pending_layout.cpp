// Placeholders for drawing; the layout subsystem replaces this file with its
// own definitions.
#include "model/printables.h"

void TKZPrintable::GetBitmap(bool, QImage &)
{
}

void TKZPrintable::DrawForeGround(Canvas *, TRect &)
{
}

void TKZPrintable::Draw(Canvas *, TRect &, bool &)
{
}

void TKZLabel::DrawForeGround(Canvas *, TRect &)
{
}

void TKZCheckbox::DrawForeGround(Canvas *, TRect &)
{
}

void TKZDBCheckbox::Draw(Canvas *, TRect &, bool &)
{
}

void TKZShape::DrawForeGround(Canvas *, TRect &)
{
}

void TKZShape::Draw(Canvas *, TRect &, bool &)
{
}

void TKZImage::DrawForeGround(Canvas *, TRect &)
{
}
