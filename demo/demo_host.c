/*
 * A small host application that drives VantrelUpdate.dll the way a real one
 * would: it loads the library, registers its callbacks, initialises it with
 * the manifest URL given on the command line, runs a manual check and
 * answers the library's question for the user's choice from its command
 * line, then closes the library and shows the Settings.xml it left.
 *
 *   demo_host.exe MANIFEST_URL INSTALLED_VERSION [CHOICE]
 *
 * CHOICE: 0 update now (the progress dialog, then the installer handed to
 * the launcher, which runs it once this program has exited), 1 install on
 * next launch (run the demo again: Update_Init hands it over), 2 remind me
 * later, 3 skip this update. Default 0.
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#include <shlobj.h>

#include "include/VantrelUpdate.h"

typedef void(WINAPI* SetOnErrorFn)(VantrelOnError, void*);
typedef void(WINAPI* SetOnCloseApplicationFn)(VantrelOnCloseApplication, void*);
typedef void(WINAPI* SetOnUpdatesAvailableFn)(VantrelOnUpdatesAvailable, void*);
typedef void(WINAPI* SetOnNoUpdatesAvailableFn)(VantrelOnNoUpdatesAvailable, void*);
typedef void(WINAPI* SetOnUserChoiceFn)(VantrelOnUserChoice, void*);
typedef void(WINAPI* SetOnDownloadCompleteFn)(VantrelOnDownloadComplete, void*);
typedef int(WINAPI* UpdateInitFn)(VARIANT, VARIANT);
typedef HRESULT(WINAPI* UpdateCloseFn)(void);
typedef void(WINAPI* UpdateCheckManualFn)(void);

/* Set when the check has come as far as this host waits for: no update,
   the host told to exit, an error, a completed download, or a choice that
   needs nothing more. */
static HANDLE g_checkDone;
static int g_choice;

static void WINAPI OnError(DWORD code, void* context)
{
    (void)context;
    printf("  OnError: %lu (0x%08lX)\n", (unsigned long)code, (unsigned long)code);
    SetEvent(g_checkDone);
}

static void WINAPI OnCloseApplication(void* context)
{
    (void)context;
    printf("  OnCloseApplication: the launcher runs; the host exits now\n");
    SetEvent(g_checkDone);
}

static VantrelBool WINAPI OnUpdatesAvailable(VARIANT version, void* context)
{
    (void)context;
    printf("  OnUpdatesAvailable: %ls is offered; the library may ask the user\n",
           version.vt == VT_BSTR && version.bstrVal ? version.bstrVal : L"?");
    VariantClear(&version);
    return 0;
}

static void WINAPI OnNoUpdatesAvailable(void* context)
{
    (void)context;
    printf("  OnNoUpdatesAvailable: the installed version is current\n");
    SetEvent(g_checkDone);
}

static void WINAPI OnUserChoice(int* choice, void* context)
{
    static const char* const names[] = {"update now", "install on next launch", "remind me later",
                                        "skip this update"};
    (void)context;
    *choice = g_choice;
    printf("  OnUserChoice: the user chooses %d (%s)\n", g_choice,
           g_choice >= 0 && g_choice <= 3 ? names[g_choice] : "nothing");
    if (g_choice != CHOICE_UPDATE_NOW && g_choice != CHOICE_NEXT_LAUNCH)
        SetEvent(g_checkDone);
}

static void WINAPI OnDownloadComplete(VARIANT path, VARIANT silent, void* context)
{
    (void)context;
    printf("  OnDownloadComplete: %ls (%s)\n", path.vt == VT_BSTR && path.bstrVal ? path.bstrVal : L"?",
           silent.vt == VT_BOOL && silent.boolVal ? "without a dialog" : "with the progress dialog");
    VariantClear(&path);
    if (g_choice == CHOICE_NEXT_LAUNCH)
        SetEvent(g_checkDone);
}

static VARIANT TextVariant(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

static void* Resolve(HMODULE library, const char* name)
{
    void* address = (void*)GetProcAddress(library, name);
    if (!address) {
        printf("missing export %s\n", name);
        ExitProcess(2);
    }
    return address;
}

/* Where the library keeps this host's Settings.xml. */
static void SettingsPath(wchar_t* out, size_t size)
{
    wchar_t common[MAX_PATH], module[MAX_PATH];
    const wchar_t* name;
    SHGetFolderPathW(NULL, CSIDL_COMMON_APPDATA, NULL, SHGFP_TYPE_CURRENT, common);
    GetModuleFileNameW(NULL, module, MAX_PATH);
    name = wcsrchr(module, L'\\');
    _snwprintf(out, size, L"%ls\\Vantrel\\%ls\\Settings.xml", common, name ? name + 1 : module);
}

static void PrintFile(const wchar_t* path)
{
    char buffer[4096];
    DWORD got = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        printf("  (no file)\n");
        return;
    }
    while (ReadFile(file, buffer, sizeof buffer - 1, &got, NULL) && got > 0) {
        buffer[got] = 0;
        fputs(buffer, stdout);
    }
    fputs("\n", stdout);
    CloseHandle(file);
}

int wmain(int argc, wchar_t** argv)
{
    HMODULE library;
    wchar_t settingsPath[MAX_PATH * 2];
    int result;
    HRESULT saved;

    if (argc < 3) {
        printf("usage: demo_host MANIFEST_URL INSTALLED_VERSION [CHOICE]\n");
        return 2;
    }
    g_choice = argc > 3 ? _wtoi(argv[3]) : CHOICE_UPDATE_NOW;
    g_checkDone = CreateEventW(NULL, TRUE, FALSE, NULL);
    CoInitialize(NULL);
    library = LoadLibraryW(L"VantrelUpdate.dll");
    if (!library) {
        printf("cannot load VantrelUpdate.dll: %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    ((SetOnErrorFn)Resolve(library, "Set_OnError"))(OnError, NULL);
    ((SetOnCloseApplicationFn)Resolve(library, "Set_OnCloseApplication"))(OnCloseApplication, NULL);
    ((SetOnUpdatesAvailableFn)Resolve(library, "Set_OnUpdatesAvailable"))(OnUpdatesAvailable, NULL);
    ((SetOnNoUpdatesAvailableFn)Resolve(library, "Set_OnNoUpdatesAvailable"))(OnNoUpdatesAvailable, NULL);
    ((SetOnUserChoiceFn)Resolve(library, "Set_OnUserChoice"))(OnUserChoice, NULL);
    ((SetOnDownloadCompleteFn)Resolve(library, "Set_OnDownloadComplete"))(OnDownloadComplete, NULL);

    printf("Update_Init(\"%ls\", \"%ls\")\n", argv[1], argv[2]);
    result = ((UpdateInitFn)Resolve(library, "Update_Init"))(TextVariant(argv[1]), TextVariant(argv[2]));
    printf("  result %d\n", result);
    if (result == 1) {
        printf("  the update prepared in the last run is with the launcher; the host exits now\n");
    } else {
        printf("Update_CheckManual()\n");
        ((UpdateCheckManualFn)Resolve(library, "Update_CheckManual"))();
        if (WaitForSingleObject(g_checkDone, 120000) != WAIT_OBJECT_0)
            printf("  (the check did not come to an end within two minutes)\n");
        Sleep(500); /* the check records the choice after its last callback */
    }

    saved = ((UpdateCloseFn)Resolve(library, "Update_Close"))();
    printf("Update_Close: 0x%08lX\n", (unsigned long)saved);

    SettingsPath(settingsPath, sizeof settingsPath / sizeof settingsPath[0]);
    printf("Settings.xml is %ls:\n", settingsPath);
    PrintFile(settingsPath);

    FreeLibrary(library);
    CoUninitialize();
    return saved == S_OK ? 0 : 1;
}
