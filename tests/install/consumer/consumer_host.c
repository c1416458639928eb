/*
 * A host linked through find_package(VantrelUpdate): it reads one tag of
 * the harness's demo manifest (port VT_HTTP_PORT) through the library.
 * Exit code 0 when every call gave what it should.
 */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include "VantrelUpdate.h"

static DWORD lastError;

static void WINAPI OnError(DWORD code, void* context)
{
    (void)context;
    lastError = code;
}

static VARIANT Text(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

int main(void)
{
    wchar_t url[128];
    VARIANT version;
    int initialised, found, current;
    HRESULT saved;

    _snwprintf(url, 128, L"http://localhost:%hs/f/demo/manifest.xml", getenv("VT_HTTP_PORT"));
    Set_OnError(OnError, NULL);
    initialised = Update_Init(Text(url), Text(L"1.0"));
    VariantInit(&version);
    found = Update_GetXmlTag(Text(L"current_version"), &version);
    current = found && version.vt == VT_BSTR && wcscmp(version.bstrVal, L"1.2.0") == 0;
    VariantClear(&version);
    saved = Update_Close();
    printf("consumer_host: Update_Init %d, current_version %s, OnError %lu, Update_Close 0x%08lX\n", initialised,
           current ? "1.2.0" : "wrong or missing", (unsigned long)lastError, (unsigned long)saved);
    return initialised == 0 && current && lastError == 0 && saved == S_OK ? 0 : 1;
}
