/*
 * A host written in plain C that links the import library instead of
 * loading the DLL by hand.
 */
#include <stdio.h>
#include <windows.h>

#include "include/VantrelUpdate.h"

static void WINAPI OnError(DWORD code, void* context)
{
    (void)code;
    (void)context;
}

int main(void)
{
    VARIANT url, version;
    int result;
    HRESULT saved;

    CoInitialize(NULL);
    Set_OnError(OnError, NULL);
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(L"http://localhost/f/manifest.xml");
    VariantInit(&version);
    version.vt = VT_BSTR;
    version.bstrVal = SysAllocString(L"1.0");
    result = Update_Init(url, version);
    saved = Update_Close();
    CoUninitialize();
    printf("c_linked_host: Update_Init %d, Update_Close 0x%08lX\n", result, (unsigned long)saved);
    return result == 0 && saved == S_OK ? 0 : 1;
}
