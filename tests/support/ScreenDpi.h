// Tests that need the screen at another DPI. Wine reads the LogPixels value
// of HKCU\Control Panel\Desktop when a process starts: a program started
// after the value changed runs at the new DPI at once (no wineserver restart
// is needed), while a program already running keeps the DPI it started
// with. Such a test therefore sets the value, runs its cases in child
// processes, and puts the value back. The prefix is shared by every test
// program of the run, so such tests are registered RUN_SERIAL: no other
// program may start while the value is changed.
#pragma once

#include <string>
#include <windows.h>

namespace testenv {

// Sets LogPixels for the programs started from now on and puts back what
// was there (or removes the value when there was none) when it goes.
class ScopedLogPixels {
public:
    ScopedLogPixels();
    ~ScopedLogPixels();
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

    bool Set(DWORD dpi);

private:
    bool m_had = false;
    DWORD m_original = 0;
};

// Runs this test program again with `arguments` (after the program's own
// path) and gives its standard output; false when it could not be started.
bool RunThisProgram(const std::wstring& arguments, std::string& output, DWORD& exitCode);

}  // namespace testenv
