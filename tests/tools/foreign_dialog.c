/*
 * A dialog window of another program, for the stop routine's tests:
 *   foreign_dialog.exe CAPTION READY_EVENT
 * shows a top-level window of the dialog class "#32770" captioned CAPTION,
 * sets the named event READY_EVENT once it is up, and runs until it is
 * closed (WM_CLOSE) or 60 s have passed. Its exit code tells what reached
 * it meanwhile: 1 a WM_COMMAND, 2 the message WM_USER+1, 4 the time ran out;
 * 0 when it was only closed.
 */
#include <windows.h>

static WNDPROC g_dialogProcedure;
static int g_received;

static LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_received |= 1;
    else if (message == WM_USER + 1)
        g_received |= 2;
    else if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    } else if (message == WM_DESTROY)
        PostQuitMessage(0);
    if (message == WM_COMMAND || message == WM_USER + 1)
        return 0;
    return CallWindowProcW(g_dialogProcedure, window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    HWND window;
    HANDLE ready;
    MSG message;
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    if (!arguments || count != 3)
        return 100;
    window = CreateWindowExW(0, L"#32770", arguments[1], WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 50,
                             300, 120, NULL, NULL, NULL, NULL);
    if (!window)
        return 101;
    g_dialogProcedure = (WNDPROC)SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)Recording);
    ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[2]);
    if (!ready)
        return 102;
    SetEvent(ready);
    CloseHandle(ready);
    SetTimer(NULL, 0, 60000, NULL);
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        if (message.message == WM_TIMER && !message.hwnd) {
            g_received |= 4;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return g_received;
}
