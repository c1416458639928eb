// The module's application object (theApp). The library itself asks it one
// thing: the window that owns its message boxes.
#pragma once

#include <windows.h>

class CLibApp {
public:
    // The calling thread's active window, or NULL when it has none: the
    // owner of a message box the library shows on this thread.
    HWND GetMainWnd() const { return GetActiveWindow(); }
};

extern CLibApp theApp;
