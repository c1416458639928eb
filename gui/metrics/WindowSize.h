// The window size that gives a wanted client size.
#pragma once

#include <windows.h>

#include "gui/Geometry.h"

// The size of `window` whose client area is `client`, from the window's
// style and extended style (its borders and caption; no menu bar). When the
// window exists it is resized to that size, its position and z-order kept.
// With no window the result is `client` itself.
CSize ResizeToClientSize(HWND window, SIZE client);
