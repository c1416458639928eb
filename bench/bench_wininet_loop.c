/*
 * The yardstick for scripts/bench-download.sh: a plain WinINet read loop
 * that GETs one URL and writes its body to a file, with the request flags
 * and the piece size the library uses, and reads sized as the library sizes
 * them: what InternetQueryDataAvailable says has arrived, at most a piece.
 *
 *   bench_wininet_loop.exe HOST PORT OBJECT FILE
 *
 * Prints "transfer_ms=... bytes=..." (from InternetOpen to the file closed).
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#include <wininet.h>

int wmain(int argc, wchar_t** argv)
{
    static char buffer[102400];
    HINTERNET internet, connection, request;
    HANDLE file;
    DWORD start, available = 0, got = 0, written = 0;
    ULONGLONG total = 0;

    if (argc < 5) {
        printf("usage: bench_wininet_loop HOST PORT OBJECT FILE\n");
        return 2;
    }
    start = GetTickCount();
    internet = InternetOpenW(L"bench", INTERNET_OPEN_TYPE_DIRECT, NULL, NULL, 0);
    connection = InternetConnectW(internet, argv[1], (INTERNET_PORT)_wtoi(argv[2]), NULL, NULL,
                                  INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestW(connection, L"GET", argv[3], L"HTTP/1.1", NULL, NULL,
                               INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    if (!request || !HttpSendRequestW(request, NULL, 0, NULL, 0)) {
        printf("request failed: %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    file = CreateFileW(argv[4], GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        printf("cannot create the file: %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    for (;;) {
        if (!InternetQueryDataAvailable(request, &available, 0, 0) || available == 0)
            break;
        if (!InternetReadFile(request, buffer, available < sizeof buffer ? available : sizeof buffer, &got) ||
            got == 0)
            break;
        if (!WriteFile(file, buffer, got, &written, NULL) || written != got) {
            printf("write failed: %lu\n", (unsigned long)GetLastError());
            return 1;
        }
        total += got;
    }
    CloseHandle(file);
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(internet);
    printf("transfer_ms=%lu bytes=%llu\n", (unsigned long)(GetTickCount() - start), total);
    return 0;
}
