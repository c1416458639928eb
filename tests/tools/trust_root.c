/*
 * trust_root.exe PATH_TO_CA.der
 *
 * Adds a DER-encoded certificate to the local machine's Root store, without a
 * dialog (the test harness runs it once in a fresh Wine prefix so that the
 * test CA's server and code-signing certificates are trusted).  An existing
 * copy is replaced.  Exit code 0 on success; otherwise a message on stderr
 * and a non-zero code.
 *
 * Build: i686-w64-mingw32-gcc -O2 -o trust_root.exe trust_root.c -lcrypt32
 */
#include <windows.h>
#include <wincrypt.h>
#include <shellapi.h>
#include <stdio.h>

#define MAX_CERT_SIZE (64 * 1024)

static int fail(const char *what, DWORD code)
{
    fprintf(stderr, "trust_root: %s failed (error %lu, 0x%08lx)\n", what,
            (unsigned long)code, (unsigned long)code);
    return 1;
}

int main(void)
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc != 2) {
        fprintf(stderr, "usage: trust_root.exe PATH_TO_CA.der\n");
        return 2;
    }

    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return fail("opening the certificate file", GetLastError());

    static BYTE data[MAX_CERT_SIZE];
    DWORD size = 0;
    BOOL read = ReadFile(file, data, sizeof data, &size, NULL);
    DWORD readError = GetLastError();
    CloseHandle(file);
    if (!read)
        return fail("reading the certificate file", readError);
    if (size == 0 || size == sizeof data) {
        fprintf(stderr, "trust_root: the file is empty or larger than %d "
                "bytes\n", MAX_CERT_SIZE);
        return 1;
    }

    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                     CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (store == NULL)
        return fail("opening the local machine's Root store", GetLastError());

    BOOL added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, data, size, CERT_STORE_ADD_REPLACE_EXISTING,
        NULL);
    DWORD addError = GetLastError();
    CertCloseStore(store, 0);
    LocalFree(argv);
    if (!added)
        return fail("adding the certificate (is it DER-encoded?)", addError);
    return 0;
}
