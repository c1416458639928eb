// The host's parent window, given with Update_SetParentWnd: the parent of
// the library's dialogs. The settings keep a copy of its handle
// (m_pParentWnd) for the threads that show them; both change together.
#pragma once

#include <windows.h>

#include "platform/window/Window.h"

// Holds the host's window once it is attached; the window is never
// destroyed or changed by the library.
extern platform::Window g_parentWnd;

// Attaches `window` in place of the one held before (which is only let go)
// and makes it the settings' parent window. False for NULL: nothing changes.
bool AttachParentWindow(HWND window);

// Lets go of the host's window and clears the settings' copy, so dialogs
// shown afterwards have no parent until a window is attached again.
void DetachParentWindow();
