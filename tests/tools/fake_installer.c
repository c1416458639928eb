/*
 * A stand-in for an update's installer, for the installation tests. It is
 * signed (or not) at test time by tests/pki/sign-installers.sh.
 *
 * When it starts it writes a marker file, VT_FAKE_MARKER_DIR\<its own file
 * name>.txt (UTF-8), in one piece (written beside it, then renamed):
 *   command=<its whole command line, as GetCommandLineW gives it>
 *   started=<the time it started, UTC, as a FILETIME count of 100 ns>
 *   pid=<its process id>
 *   end
 * Then it stays until the named event VT_FAKE_HOLD_EVENT is set, at most
 * VT_FAKE_HOLD_MS milliseconds (default 30000; without the event it simply
 * sleeps VT_FAKE_HOLD_MS, default 0), and exits with code 0.
 * Everything comes from the environment, so the command line is free to be
 * whatever the test wants to see passed through.
 */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static DWORD EnvText(const wchar_t* name, wchar_t* buffer, DWORD size)
{
    DWORD length = GetEnvironmentVariableW(name, buffer, size);
    if (length == 0 || length >= size) {
        buffer[0] = L'\0';
        return 0;
    }
    return length;
}

static void Append(char* out, size_t size, const wchar_t* text)
{
    size_t used = strlen(out);
    if (used + 1 >= size)
        return;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out + used, (int)(size - used - 1), NULL, NULL);
    out[size - 1] = '\0';
}

static void WriteMarker(void)
{
    wchar_t folder[MAX_PATH];
    if (!EnvText(L"VT_FAKE_MARKER_DIR", folder, MAX_PATH))
        return;

    FILETIME started;
    GetSystemTimeAsFileTime(&started);

    wchar_t module[MAX_PATH];
    GetModuleFileNameW(NULL, module, MAX_PATH);
    const wchar_t* name = wcsrchr(module, L'\\');
    name = name ? name + 1 : module;

    static char text[65536];
    text[0] = '\0';
    Append(text, sizeof text, L"command=");
    Append(text, sizeof text, GetCommandLineW());
    char rest[256];
    ULARGE_INTEGER ticks;
    ticks.LowPart = started.dwLowDateTime;
    ticks.HighPart = started.dwHighDateTime;
    snprintf(rest, sizeof rest, "\nstarted=%llu\npid=%lu\nend\n", (unsigned long long)ticks.QuadPart,
             (unsigned long)GetCurrentProcessId());
    strncat(text, rest, sizeof text - strlen(text) - 1);

    wchar_t path[MAX_PATH * 2];
    wchar_t partial[MAX_PATH * 2];
    swprintf(path, MAX_PATH * 2, L"%ls\\%ls.txt", folder, name);
    swprintf(partial, MAX_PATH * 2, L"%ls\\%ls.partial", folder, name);
    HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text, (DWORD)strlen(text), &written, NULL);
    CloseHandle(file);
    MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    WriteMarker();

    wchar_t text[64];
    DWORD hold = EnvText(L"VT_FAKE_HOLD_MS", text, 64) ? (DWORD)_wtoi(text) : 0;
    wchar_t eventName[256];
    if (EnvText(L"VT_FAKE_HOLD_EVENT", eventName, 256)) {
        if (!EnvText(L"VT_FAKE_HOLD_MS", text, 64))
            hold = 30000;
        HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, eventName);
        if (event) {
            WaitForSingleObject(event, hold);
            CloseHandle(event);
            return 0;
        }
    }
    Sleep(hold);
    return 0;
}
