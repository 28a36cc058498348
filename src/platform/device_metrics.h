#pragma once

// Metrics of the screen the pages are laid out for: logical pixels per inch
// of the primary screen (96 without one) and its colour depth in bits.
int ScreenPixelsPerInchX();
int ScreenPixelsPerInchY();
int ScreenBitsPerPixel();
