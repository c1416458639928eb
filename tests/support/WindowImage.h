// Pictures of windows for people to look at: what a dialog test showed,
// kept as a file in the build tree. Nothing is asserted on them.
#pragma once

#include <string>
#include <windows.h>

namespace testenv {

// Copies what the screen shows of `window` (its whole rectangle, frame
// included) into a 24-bit BMP file at `path`; false when it could not.
bool SaveWindowImage(HWND window, const std::wstring& path);

}  // namespace testenv
