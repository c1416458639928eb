/*
 * A CBT hook for the launcher tests: it holds the creation of a dialog
 * window in a process whose environment names two events: it sets
 * VT_HOLD_DIALOG_HELD when it starts holding, and holds until
 * VT_HOLD_DIALOG_EVENT is set (at most 10 s), once per process. The test installs it for every thread (SetWindowsHookExW with
 * WH_CBT and thread 0); the system loads this DLL into each process that
 * creates a window, and processes without the variable pass straight
 * through. So the test can look at the launcher in the moment before its
 * progress window exists.
 */
#include <windows.h>

__declspec(dllexport) LRESULT CALLBACK HoldDialogCbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    static LONG holding;
    if (code == HCBT_CREATEWND) {
        wchar_t eventName[256];
        wchar_t className[64] = L"";
        DWORD length = GetEnvironmentVariableW(L"VT_HOLD_DIALOG_EVENT", eventName, 256);
        if (length > 0 && length < 256 && GetClassNameW((HWND)wParam, className, 64) &&
            lstrcmpW(className, L"#32770") == 0 && InterlockedExchange(&holding, 1) == 0) {
            wchar_t heldName[256];
            length = GetEnvironmentVariableW(L"VT_HOLD_DIALOG_HELD", heldName, 256);
            HANDLE held = length > 0 && length < 256 ? OpenEventW(EVENT_MODIFY_STATE, FALSE, heldName) : NULL;
            if (held) {
                SetEvent(held);
                CloseHandle(held);
            }
            HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, eventName);
            if (event) {
                WaitForSingleObject(event, 10000);
                CloseHandle(event);
            }
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
