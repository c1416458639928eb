// 32-bit top-down device-independent bitmaps: the row order that WIC and
// GDI+ copy pixels in and that the premultiplication reads and writes.
#pragma once

#include <windows.h>

#include "platform/Gdi.h"

// The header of a 32-bit top-down bitmap of width x height (BI_RGB, no
// colour table).
BITMAPINFO TopDownDibInfo(int width, int height);

// A new 32-bit top-down DIB section of width x height; `pixels` receives its
// bits. Empty, with `pixels` null, when it could not be made.
platform::Bitmap CreateTopDownDib(int width, int height, void*& pixels);
