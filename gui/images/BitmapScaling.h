// Resizing a 32-bit bitmap with the Windows Imaging Component.
#pragma once

#include <windows.h>

// A new 32-bit top-down DIB section of width x height holding `source`
// scaled with WIC's Fant interpolation, its alpha channel carried along.
// The caller owns the result; null when any step fails. Uses COM on the
// calling thread (initialised here for the call when the thread has none).
HBITMAP ScaleBitmapWic(HBITMAP source, int width, int height);
