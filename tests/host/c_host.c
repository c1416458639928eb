/*
 * A host written in plain C: it loads VantrelUpdate.dll with LoadLibrary,
 * finds every export by its plain name and calls each with its __stdcall
 * signature. Exit code 0 when every call behaved; otherwise the number of
 * failures, each printed.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "include/VantrelUpdate.h"

static int failures;

#define CHECK(condition)                                                   \
    do {                                                                   \
        if (!(condition)) {                                                \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

static HMODULE library;

static FARPROC Find(const char* name)
{
    FARPROC address = GetProcAddress(library, name);
    if (!address) {
        printf("export %s not found\n", name);
        ++failures;
    }
    return address;
}

static int closeCalls;
static DWORD lastError;

static void WINAPI OnClose(void* context) { (void)context; ++closeCalls; }
static void WINAPI OnNoUpdates(void* context) { (void)context; }
static void WINAPI OnChoice(int* choice, void* context) { (void)choice; (void)context; }
static void WINAPI OnError(DWORD code, void* context) { (void)context; lastError = code; }
/* A callback's VARIANTs are the host's to clear. */
static VantrelBool WINAPI OnAvailable(VARIANT version, void* context)
{
    (void)context;
    VariantClear(&version);
    return 0;
}
static void WINAPI OnComplete(VARIANT path, VARIANT silent, void* context)
{
    (void)context;
    VariantClear(&path);
    VariantClear(&silent);
}

static VARIANT Text(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

/* The harness's state folder, VT_STATE_DIR, followed by `name`. */
static void StatePath(wchar_t* path, size_t size, const wchar_t* name)
{
    _snwprintf(path, size, L"%hs\\%ls", getenv("VT_STATE_DIR"), name);
    path[size - 1] = 0;
}

/* A file the update server serves at /d/NAME. */
static int WriteServedFile(const wchar_t* name, const char* text)
{
    wchar_t path[MAX_PATH], file[MAX_PATH];
    DWORD written = 0;
    HANDLE handle;
    StatePath(path, MAX_PATH, L"dyn");
    _snwprintf(file, MAX_PATH, L"%ls\\%ls", path, name);
    file[MAX_PATH - 1] = 0;
    handle = CreateFileW(file, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    WriteFile(handle, text, (DWORD)strlen(text), &written, NULL);
    CloseHandle(handle);
    return written == strlen(text);
}

static void RemoveFile(const wchar_t* name)
{
    wchar_t path[MAX_PATH], file[MAX_PATH];
    StatePath(path, MAX_PATH, L"dyn");
    _snwprintf(file, MAX_PATH, L"%ls\\%ls", path, name);
    file[MAX_PATH - 1] = 0;
    DeleteFileW(file);
}

/* Waits (up to 10 s) until the server's request log names `part`. */
static int WaitForLoggedRequest(const char* part)
{
    static char log[1 << 20];
    wchar_t path[MAX_PATH];
    DWORD waited;
    StatePath(path, MAX_PATH, L"requests.jsonl");
    for (waited = 0; waited < 10000; waited += 50) {
        DWORD size = 0;
        HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                                    NULL);
        if (handle != INVALID_HANDLE_VALUE) {
            LARGE_INTEGER length;
            /* The end of the log: the latest requests. */
            if (GetFileSizeEx(handle, &length) && length.QuadPart > (LONGLONG)sizeof log - 1) {
                LARGE_INTEGER from;
                from.QuadPart = length.QuadPart - (LONGLONG)(sizeof log - 1);
                SetFilePointerEx(handle, from, NULL, FILE_BEGIN);
            }
            ReadFile(handle, log, sizeof log - 1, &size, NULL);
            CloseHandle(handle);
        }
        log[size] = 0;
        if (strstr(log, part))
            return 1;
        Sleep(50);
    }
    return 0;
}

int main(void)
{
    int context = 42;
    CoInitialize(NULL);
    library = LoadLibraryW(L"VantrelUpdate.dll");
    if (!library) {
        printf("LoadLibrary failed: %lu\n", (unsigned long)GetLastError());
        return 1;
    }

    {
        void(WINAPI * setClose)(VantrelOnCloseApplication, void*) = (void*)Find("Set_OnCloseApplication");
        void(WINAPI * setAvailable)(VantrelOnUpdatesAvailable, void*) = (void*)Find("Set_OnUpdatesAvailable");
        void(WINAPI * setNo)(VantrelOnNoUpdatesAvailable, void*) = (void*)Find("Set_OnNoUpdatesAvailable");
        void(WINAPI * setChoice)(VantrelOnUserChoice, void*) = (void*)Find("Set_OnUserChoice");
        void(WINAPI * setError)(VantrelOnError, void*) = (void*)Find("Set_OnError");
        void(WINAPI * setComplete)(VantrelOnDownloadComplete, void*) = (void*)Find("Set_OnDownloadComplete");
        void(WINAPI * setRunInstall)(void*) = (void*)Find("Set_OnRunInstall");
        int(WINAPI * init)(VARIANT, VARIANT) = (void*)Find("Update_Init");
        HRESULT(WINAPI * close)(void) = (void*)Find("Update_Close");
        void(WINAPI * install)(VARIANT, VARIANT) = (void*)Find("Update_Install");
        VantrelBool(WINAPI * addSkipped)(VARIANT) = (void*)Find("Update_AddLostOfSkippedVersions");
        void(WINAPI * getSkipped)(SAFEARRAY**) = (void*)Find("Update_GetLostOfSkippedVersions");
        void(WINAPI * clearSkipped)(void) = (void*)Find("Update_ClearLostOfSkippedVersions");
        VantrelBool(WINAPI * statsAdd)(VARIANT, VARIANT) = (void*)Find("Stats_Add");
        void(WINAPI * statsClear)(void) = (void*)Find("Stats_Clear");
        void(WINAPI * statsSend)(void) = (void*)Find("Stats_Send");
        VARIANT(WINAPI * statsUserId)(void) = (void*)Find("Stats_UserID");
        int(WINAPI * getXml)(int, char*) = (void*)Find("Update_GetXml");
        VantrelBool(WINAPI * getXmlTag)(VARIANT, VARIANT*) = (void*)Find("Update_GetXmlTag");
        VantrelBool(WINAPI * getHtml)(VARIANT*) = (void*)Find("Update_GetHTML");
        if (failures)
            return failures;

        /* A wrong calling convention shows as a corrupted stack right here. */
        setClose(OnClose, &context);
        setAvailable(OnAvailable, &context);
        setNo(OnNoUpdates, &context);
        setChoice(OnChoice, &context);
        setError(OnError, &context);
        setComplete(OnComplete, &context);
        setRunInstall(&context);
        setRunInstall(NULL);

        {
            VARIANT number;
            VariantInit(&number);
            number.vt = VT_I4;
            number.lVal = 3;
            CHECK(init(number, Text(L"1.0")) == -1);
        }
        {
            /* Before Update_Init the user id is the empty text. */
            VARIANT id = statsUserId();
            CHECK(id.vt == VT_BSTR && SysStringLen(id.bstrVal) == 0);
            VariantClear(&id);
        }
        CHECK(init(Text(L"http://localhost/f/manifest.xml"), Text(L"1.0")) == 0);
        /* An installer that is not there: reported, and the host stays. */
        install(Text(L"C:\\no such folder\\setup.exe"), Text(L"/S"));
        CHECK(lastError == ERROR_PATH_NOT_FOUND);
        CHECK(closeCalls == 0);

        {
            VARIANT id = statsUserId();
            CHECK(id.vt == VT_BSTR && SysStringLen(id.bstrVal) == 36);
            VariantClear(&id);
        }

        {
            SAFEARRAY* list = NULL;
            LONG index = 1;
            BSTR second = NULL;
            clearSkipped();
            getSkipped(&list);
            CHECK(list == NULL);
            CHECK(addSkipped(Text(L"2.0.5")) != 0);
            CHECK(addSkipped(Text(L"2.1.0")) != 0);
            getSkipped(&list);
            CHECK(list != NULL);
            if (list) {
                CHECK(SafeArrayGetElement(list, &index, &second) == S_OK);
                CHECK(second && wcscmp(second, L"2.1.0") == 0);
                SysFreeString(second);
                CHECK(SafeArrayDestroy(list) == S_OK);
            }
            clearSkipped();
        }

        statsClear();
        CHECK(statsAdd(Text(L"launches"), Text(L"1")) != 0);
        statsClear();

        /* The manifest exports against the harness's update server. */
        {
            wchar_t url[128];
            char xml[16];
            VARIANT value;
            _snwprintf(url, 128, L"http://localhost:%hs/f/demo/manifest.xml", getenv("VT_HTTP_PORT"));
            CHECK(init(Text(url), Text(L"1.0")) == 0);
            CHECK(getXml(0, NULL) > (int)sizeof xml);
            CHECK(getXml(sizeof xml, xml) > (int)sizeof xml && xml[0] == '<' && xml[sizeof xml - 1] == 0);
            VariantInit(&value);
            CHECK(getXmlTag(Text(L"product_name"), &value));
            CHECK(value.vt == VT_BSTR && value.bstrVal && wcscmp(value.bstrVal, L"Demo Editor") == 0);
            VariantClear(&value);
            CHECK(!getXmlTag(Text(L"a["), &value) && value.vt == VT_EMPTY);
            CHECK(getHtml(&value) && value.vt == VT_BSTR && SysStringLen(value.bstrVal) > 0);
            VariantClear(&value);
        }

        CHECK(close() == S_OK);

        /* A send whose answer the server holds until this host releases it,
           started after Update_Close, which would end it: Stats_Send returns
           at once, the send runs on a worker of the library. */
        {
            wchar_t url[128];
            RemoveFile(L"c-host-pin-release");
            CHECK(WriteServedFile(L"c-host-pin.xml",
                                  "<?xml version=\"1.0\"?><Vantrel><statistic_link>http://localhost:@HTTP_PORT@"
                                  "/b/hold=c-host-pin-release/stats/c-host-pin</statistic_link></Vantrel>"));
            _snwprintf(url, 128, L"http://localhost:%hs/d/c-host-pin.xml", getenv("VT_HTTP_PORT"));
            CHECK(init(Text(url), Text(L"1.0")) == 0);
            CHECK(statsAdd(Text(L"c_host"), Text(L"1")) != 0);
            statsSend();
            CHECK(WaitForLoggedRequest("/stats/c-host-pin"));
        }

        setError(NULL, NULL);
        CHECK(context == 42);
    }

    CHECK(FreeLibrary(library));
    {
        /* The running send keeps the library loaded; it goes once the send
           has ended. */
        DWORD waited = 0;
        CHECK(GetModuleHandleW(L"VantrelUpdate.dll") != NULL);
        CHECK(WriteServedFile(L"c-host-pin-release", ""));
        while (GetModuleHandleW(L"VantrelUpdate.dll") && waited < 20000) {
            Sleep(50);
            waited += 50;
        }
        CHECK(GetModuleHandleW(L"VantrelUpdate.dll") == NULL);
    }
    CoUninitialize();
    if (failures == 0)
        printf("c_host: every export answered\n");
    return failures;
}
