// A PNG resource of the type "PNG" decoded into a bitmap.
#pragma once

#include <windows.h>

#include "platform/Gdi.h"

// Decodes the PNG resource `id` of `module` with GDI+ into a 32-bit top-down
// DIB section whose pixels keep the picture's straight (not premultiplied)
// alpha. False, with `out` left empty, when the resource is missing or does
// not decode.
bool LoadPngResource(HMODULE module, UINT id, platform::Bitmap& out);
