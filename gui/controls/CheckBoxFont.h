// The one font that every check box of the kit draws with.
#pragma once

#include <windows.h>

#include "platform/Gdi.h"

// Module object: holds no font at load; the message font is created into it
// at the first check box's Create, on that thread, and deleted when the
// module unloads, never by a check box.
extern platform::Font g_checkBoxFont;

// g_checkBoxFont, created the first time it is asked for (once, whichever
// threads ask).
HFONT SharedCheckBoxFont();
