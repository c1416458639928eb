/*
 * Measures one download through VantrelUpdate.dll, as a host sees it, for
 * scripts/bench-download.sh:
 *
 *   bench_download_host.exe URL FOLDER [progress]
 *
 * With "progress" the library shows its progress dialog (an X display is
 * needed), without it none.
 *
 * Prints one line of key=value pairs:
 *   call_ms      time spent inside Update_DownloadV2 (it pauses before it
 *                starts the download thread)
 *   transfer_ms  from the export's return to OnDownloadComplete
 *   bytes        size of the file that OnDownloadComplete named
 *   growth       the peak growth of the process's private bytes
 *                (PagefileUsage, sampled every 2 ms) over its value right
 *                before the call
 * and the file's path. Exit code 0 only when the download completed.
 */
#include <stdio.h>
#include <windows.h>
#include <psapi.h>

#include "include/VantrelUpdate.h"

typedef void(WINAPI* SetOnErrorFn)(VantrelOnError, void*);
typedef void(WINAPI* SetOnDownloadCompleteFn)(VantrelOnDownloadComplete, void*);
typedef VantrelBool(WINAPI* DownloadFn)(VARIANT, VARIANT, VantrelBool);

static HANDLE g_done;
static LONG g_completed;
static DWORD g_completedAt;
static wchar_t g_path[1024];
static volatile LONG g_sampling = 1;
static SIZE_T g_peak;

static void WINAPI OnError(DWORD code, void* context)
{
    (void)context;
    printf("OnError %lu\n", (unsigned long)code);
    SetEvent(g_done);
}

static void WINAPI OnDownloadComplete(VARIANT path, VARIANT silent, void* context)
{
    (void)silent;
    (void)context;
    g_completedAt = GetTickCount();
    if (path.vt == VT_BSTR && path.bstrVal)
        lstrcpynW(g_path, path.bstrVal, 1024);
    VariantClear(&path);
    InterlockedExchange(&g_completed, 1);
    SetEvent(g_done);
}

static SIZE_T PrivateBytes(void)
{
    PROCESS_MEMORY_COUNTERS counters;
    ZeroMemory(&counters, sizeof counters);
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

static DWORD WINAPI Sample(void* unused)
{
    (void)unused;
    while (InterlockedCompareExchange(&g_sampling, 0, 0)) {
        const SIZE_T now = PrivateBytes();
        if (now > g_peak)
            g_peak = now;
        Sleep(2);
    }
    return 0;
}

static VARIANT TextVariant(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

int wmain(int argc, wchar_t** argv)
{
    HMODULE library;
    DownloadFn download;
    HANDLE sampler;
    SIZE_T baseline;
    DWORD start, returned;
    VantrelBool started;
    WIN32_FILE_ATTRIBUTE_DATA data;
    ULONGLONG bytes = 0;

    if (argc < 3) {
        printf("usage: bench_download_host URL FOLDER\n");
        return 2;
    }
    g_done = CreateEventW(NULL, TRUE, FALSE, NULL);
    library = LoadLibraryW(L"VantrelUpdate.dll");
    if (!library) {
        printf("cannot load VantrelUpdate.dll: %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    ((SetOnErrorFn)(void*)GetProcAddress(library, "Set_OnError"))(OnError, NULL);
    ((SetOnDownloadCompleteFn)(void*)GetProcAddress(library, "Set_OnDownloadComplete"))(OnDownloadComplete, NULL);
    download = (DownloadFn)(void*)GetProcAddress(library, "Update_DownloadV2");

    baseline = PrivateBytes();
    g_peak = baseline;
    sampler = CreateThread(NULL, 0, Sample, NULL, 0, NULL);
    start = GetTickCount();
    started = download(TextVariant(argv[1]), TextVariant(argv[2]), argc > 3 && lstrcmpW(argv[3], L"progress") == 0);
    returned = GetTickCount();
    if (!started) {
        printf("Update_DownloadV2 returned false\n");
        return 1;
    }
    WaitForSingleObject(g_done, INFINITE);
    InterlockedExchange(&g_sampling, 0);
    WaitForSingleObject(sampler, INFINITE);
    if (!g_completed)
        return 1;
    if (GetFileAttributesExW(g_path, GetFileExInfoStandard, &data))
        bytes = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    printf("call_ms=%lu transfer_ms=%lu bytes=%llu growth=%lu\n", (unsigned long)(returned - start),
           (unsigned long)(g_completedAt - returned), bytes, (unsigned long)(g_peak - baseline));
    printf("%ls\n", g_path);
    return 0;
}
