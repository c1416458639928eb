/*
 * A host process for the installation tests, whose end the test decides.
 *
 *   fake_host.exe MODE RESULT_FILE EXIT_EVENT
 *
 * MODE
 *   wait     loads nothing; only waits (a host for the launcher alone)
 *   install  loads VantrelUpdate.dll (beside this program), calls
 *            Update_Init("http://localhost/f/manifest.xml", "1.0") and then
 *            Update_Install(VT_HOST_INSTALLER, VT_HOST_PARAMS)
 *   init     loads the library and calls Update_Init alone (the road of an
 *            installation prepared in the last run)
 *   check    loads the library, calls Update_Init(VT_HOST_MANIFEST, "1.0")
 *            and Update_CheckManual, answers OnUserChoice with the number
 *            in VT_HOST_CHOICE, and waits (at most 60 s) until it is told
 *            to exit with OnCloseApplication
 * Its data folder is that of "fake_host.exe": the test writes Settings.xml
 * there beforehand.
 *
 * After the calls it writes RESULT_FILE (UTF-8) in one piece:
 *   result=<Update_Init's result; in install mode that of the first call>
 *   close_called=<how often OnCloseApplication was called>
 *   close_on_caller_thread=<1 when every call came on the main thread>
 *   launcher_at_close=<the program of the child process that ran when
 *                      OnCloseApplication was called, or ->
 *   error=<0x%08lX code>            one line per OnError call
 * and in check mode also
 *   download=<path given to OnDownloadComplete, or ->
 *   close_on_check_thread=<1 when OnCloseApplication came on the thread
 *                          that OnUserChoice was called on>
 *   settings_at_close=<1 when Settings.xml held the download's path as
 *                      OnCloseApplication was called>
 *   child=<full path of the program>  one line per child process running,
 *   child_pid=<its process id>        each followed by its id
 *   end
 * Then it waits until the named event EXIT_EVENT is set (at most 60 s) and
 * exits with code 0.
 */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "include/VantrelUpdate.h"

static char g_report[65536];
static DWORD g_mainThread;
static int g_closeCalled;
static int g_allOnMainThread = 1;
static wchar_t g_launcherAtClose[MAX_PATH * 2] = L"-";
static wchar_t g_download[MAX_PATH * 2] = L"-";
static DWORD g_choiceThread;
static int g_closeOnCheckThread;
static int g_settingsAtClose;
static HANDLE g_closed;

static void Report(const char* text)
{
    strncat(g_report, text, sizeof g_report - strlen(g_report) - 1);
}

static void ReportWide(const wchar_t* text)
{
    char utf8[MAX_PATH * 6];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    Report(utf8);
}

/* Calls `visit` with the program path and id of each running child
   process. Returns the number of children. */
static int ForEachChild(void (*visit)(const wchar_t* path, DWORD pid))
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != GetCurrentProcessId() || entry.th32ProcessID == GetCurrentProcessId())
            continue;
        wchar_t path[MAX_PATH * 2] = L"?";
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process) {
            DWORD size = MAX_PATH * 2;
            if (!QueryFullProcessImageNameW(process, 0, path, &size))
                wcscpy(path, L"?");
            CloseHandle(process);
        }
        ++count;
        if (visit)
            visit(path, entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return count;
}

static void RememberLauncher(const wchar_t* path, DWORD pid)
{
    (void)pid;
    wcsncpy(g_launcherAtClose, path, MAX_PATH * 2 - 1);
}

static void ReportChild(const wchar_t* path, DWORD pid)
{
    char line[64];
    Report("child=");
    ReportWide(path);
    snprintf(line, sizeof line, "\nchild_pid=%lu\n", (unsigned long)pid);
    Report(line);
}

/* Whether the host's Settings.xml holds `text` (UTF-8) right now. */
static int SettingsHold(const wchar_t* text)
{
    static char bytes[65536];
    wchar_t path[MAX_PATH * 2];
    char needle[MAX_PATH * 6];
    DWORD got = 0;
    GetEnvironmentVariableW(L"VT_HOST_SETTINGS", path, MAX_PATH * 2);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    ReadFile(file, bytes, sizeof bytes - 1, &got, NULL);
    CloseHandle(file);
    bytes[got] = 0;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, needle, sizeof needle, NULL, NULL);
    return strstr(bytes, needle) != NULL;
}

static void WINAPI OnClose(void* context)
{
    (void)context;
    ++g_closeCalled;
    if (GetCurrentThreadId() != g_mainThread)
        g_allOnMainThread = 0;
    g_closeOnCheckThread = GetCurrentThreadId() == g_choiceThread;
    g_settingsAtClose = SettingsHold(g_download);
    ForEachChild(RememberLauncher);
    if (g_closed)
        SetEvent(g_closed);
}

static void WINAPI OnChoice(int* choice, void* context)
{
    wchar_t value[16] = L"";
    (void)context;
    g_choiceThread = GetCurrentThreadId();
    GetEnvironmentVariableW(L"VT_HOST_CHOICE", value, 16);
    *choice = _wtoi(value);
}

static void WINAPI OnDownloaded(VARIANT path, VARIANT silent, void* context)
{
    (void)silent;
    (void)context;
    if (path.vt == VT_BSTR && path.bstrVal)
        wcsncpy(g_download, path.bstrVal, MAX_PATH * 2 - 1);
    VariantClear(&path);
}

static void WINAPI OnError(DWORD code, void* context)
{
    (void)context;
    if (GetCurrentThreadId() != g_mainThread)
        g_allOnMainThread = 0;
    char line[64];
    snprintf(line, sizeof line, "error=0x%08lX\n", (unsigned long)code);
    Report(line);
}

static VARIANT Text(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

static VARIANT EnvVariant(const wchar_t* name)
{
    static wchar_t value[32768];
    DWORD length = GetEnvironmentVariableW(name, value, 32768);
    if (length >= 32768)
        length = 0;
    value[length] = L'\0';
    return Text(value);
}

static void WriteResult(const wchar_t* path)
{
    wchar_t partial[MAX_PATH * 2];
    swprintf(partial, MAX_PATH * 2, L"%ls.partial", path);
    HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, g_report, (DWORD)strlen(g_report), &written, NULL);
    CloseHandle(file);
    MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
}

static int Run(const wchar_t* mode)
{
    HMODULE library = LoadLibraryW(L"VantrelUpdate.dll");
    if (!library) {
        Report("result=load-failed\n");
        return 1;
    }
    typedef void(WINAPI * SetClose)(VantrelOnCloseApplication, void*);
    typedef void(WINAPI * SetError)(VantrelOnError, void*);
    typedef int(WINAPI * Init)(VARIANT, VARIANT);
    typedef void(WINAPI * Install)(VARIANT, VARIANT);
    typedef void(WINAPI * SetChoice)(VantrelOnUserChoice, void*);
    typedef void(WINAPI * SetDownloaded)(VantrelOnDownloadComplete, void*);
    typedef void(WINAPI * CheckManual)(void);
    SetClose setClose = (SetClose)(void*)GetProcAddress(library, "Set_OnCloseApplication");
    SetError setError = (SetError)(void*)GetProcAddress(library, "Set_OnError");
    Init init = (Init)(void*)GetProcAddress(library, "Update_Init");
    Install install = (Install)(void*)GetProcAddress(library, "Update_Install");
    if (!setClose || !setError || !init || !install) {
        Report("result=missing-export\n");
        return 1;
    }
    setClose(OnClose, NULL);
    setError(OnError, NULL);

    if (wcscmp(mode, L"check") == 0) {
        SetChoice setChoice = (SetChoice)(void*)GetProcAddress(library, "Set_OnUserChoice");
        SetDownloaded setDownloaded = (SetDownloaded)(void*)GetProcAddress(library, "Set_OnDownloadComplete");
        CheckManual check = (CheckManual)(void*)GetProcAddress(library, "Update_CheckManual");
        char line[MAX_PATH * 6 + 64];
        if (!setChoice || !setDownloaded || !check) {
            Report("result=missing-export\n");
            return 1;
        }
        setChoice(OnChoice, NULL);
        setDownloaded(OnDownloaded, NULL);
        g_closed = CreateEventW(NULL, TRUE, FALSE, NULL);
        snprintf(line, sizeof line, "result=%d\n", init(EnvVariant(L"VT_HOST_MANIFEST"), Text(L"1.0")));
        Report(line);
        check();
        WaitForSingleObject(g_closed, 60000);
        Report("download=");
        ReportWide(g_download);
        snprintf(line, sizeof line, "\nclose_on_check_thread=%d\nsettings_at_close=%d\n", g_closeOnCheckThread,
                 g_settingsAtClose);
        Report(line);
        return 0;
    }

    const int result = init(Text(L"http://localhost/f/manifest.xml"), Text(L"1.0"));
    char line[64];
    snprintf(line, sizeof line, "result=%d\n", result);
    Report(line);
    if (wcscmp(mode, L"install") == 0)
        install(EnvVariant(L"VT_HOST_INSTALLER"), EnvVariant(L"VT_HOST_PARAMS"));
    /* The library stays loaded: a host that is told to exit just exits. */
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 4)
        return 2;
    g_mainThread = GetCurrentThreadId();
    CoInitialize(NULL);

    if (wcscmp(argv[1], L"wait") != 0) {
        Run(argv[1]);
        char line[128];
        snprintf(line, sizeof line, "close_called=%d\nclose_on_caller_thread=%d\nlauncher_at_close=", g_closeCalled,
                 g_allOnMainThread);
        Report(line);
        ReportWide(g_launcherAtClose);
        Report("\n");
        ForEachChild(ReportChild);
    }
    Report("end\n");
    WriteResult(argv[2]);

    HANDLE exitEvent = CreateEventW(NULL, TRUE, FALSE, argv[3]);
    if (exitEvent) {
        WaitForSingleObject(exitEvent, 60000);
        CloseHandle(exitEvent);
    }
    return 0;
}
