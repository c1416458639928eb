/*
 * Holds the prefix's desktop open for the whole test run.
 *
 * Wine starts its desktop process when the first program of a prefix needs
 * a window, and that process inherits the program's output. Started by a
 * test, it would keep the test's output open (and CTest waiting) until the
 * last window of the run is gone. Started here, by the harness, it has the
 * harness's output and lives as long as this program, which ends with the
 * prefix's wineserver.
 *
 *   keep_desktop.exe READY_FILE    (READY_FILE is created once the desktop is up)
 */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    HWND window;
    HANDLE ready;
    MSG message;
    (void)previous;
    (void)show;
    window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, instance, NULL);
    if (!window)
        return 1;
    ready = CreateFileW(commandLine, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (ready != INVALID_HANDLE_VALUE)
        CloseHandle(ready);
    while (GetMessageW(&message, NULL, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
