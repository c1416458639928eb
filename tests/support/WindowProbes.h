// What a test reads from windows and from the system's message font with
// plain system calls, never through the code under test: texts, rectangles,
// the dialogs this process shows.
#pragma once

#include <string>
#include <windows.h>

namespace testenv {

// The window's whole text.
std::wstring TextOf(HWND window);

// The rectangle of `control` in the client coordinates of `parent`.
RECT InClient(HWND parent, HWND control);

// The system's message font as the non-client metrics give it.
LOGFONTW SystemMessageFont();
// The extent of `text` as one line in the system's message font, measured
// on a display device context.
SIZE MessageFontExtent(const wchar_t* text);

// The dialog windows ("#32770") of this process: message boxes and the
// library's own dialogs; with `visibleOnly` only those shown.
int ProcessDialogs(bool visibleOnly);

}  // namespace testenv
