/*
 * A small host application that drives VantrelUpdate.dll the way a real one
 * would: it loads the library, registers its callbacks, initialises it with
 * the manifest URL given on the command line, reads the offered product and
 * version and the what's-new page from the update server, and closes the
 * library again.
 *
 *   demo_host.exe MANIFEST_URL [INSTALLED_VERSION]
 */
#include <stdio.h>
#include <windows.h>
#include <shlobj.h>

#include "include/VantrelUpdate.h"

typedef void(WINAPI* SetOnErrorFn)(VantrelOnError, void*);
typedef void(WINAPI* SetOnCloseApplicationFn)(VantrelOnCloseApplication, void*);
typedef int(WINAPI* UpdateInitFn)(VARIANT, VARIANT);
typedef HRESULT(WINAPI* UpdateCloseFn)(void);
typedef VantrelBool(WINAPI* UpdateGetXmlTagFn)(VARIANT, VARIANT*);
typedef VantrelBool(WINAPI* UpdateGetHtmlFn)(VARIANT*);

static void WINAPI OnError(DWORD code, void* context)
{
    (void)context;
    printf("  OnError: %lu\n", (unsigned long)code);
}

static void WINAPI OnCloseApplication(void* context)
{
    (void)context;
    printf("  OnCloseApplication: the host exits now\n");
}

static VARIANT TextVariant(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

static void *Resolve(HMODULE library, const char* name)
{
    void* address = (void*)GetProcAddress(library, name);
    if (!address) {
        printf("missing export %s\n", name);
        ExitProcess(2);
    }
    return address;
}

static void PrintTag(HMODULE library, const wchar_t* tag)
{
    VARIANT value;
    VariantInit(&value);
    printf("Update_GetXmlTag(\"%ls\")\n", tag);
    if (((UpdateGetXmlTagFn)Resolve(library, "Update_GetXmlTag"))(TextVariant(tag), &value) && value.vt == VT_BSTR)
        printf("  %ls\n", value.bstrVal ? value.bstrVal : L"");
    else
        printf("  (not found)\n");
    VariantClear(&value);
}

static void PrintWhatsNew(HMODULE library)
{
    VARIANT html;
    VariantInit(&html);
    printf("Update_GetHTML()\n");
    if (((UpdateGetHtmlFn)Resolve(library, "Update_GetHTML"))(&html) && html.vt == VT_BSTR)
        printf("%ls\n", html.bstrVal ? html.bstrVal : L"");
    else
        printf("  (no page)\n");
    VariantClear(&html);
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

    if (argc < 2) {
        printf("usage: demo_host MANIFEST_URL [INSTALLED_VERSION]\n");
        return 2;
    }
    CoInitialize(NULL);
    library = LoadLibraryW(L"VantrelUpdate.dll");
    if (!library) {
        printf("cannot load VantrelUpdate.dll: %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    ((SetOnErrorFn)Resolve(library, "Set_OnError"))(OnError, NULL);
    ((SetOnCloseApplicationFn)Resolve(library, "Set_OnCloseApplication"))(OnCloseApplication, NULL);

    printf("Update_Init(\"%ls\", \"%ls\")\n", argv[1], argc > 2 ? argv[2] : L"");
    result = ((UpdateInitFn)Resolve(library, "Update_Init"))(TextVariant(argv[1]),
                                                             TextVariant(argc > 2 ? argv[2] : L""));
    printf("  result %d\n", result);

    PrintTag(library, L"product_name");
    PrintTag(library, L"current_version");
    PrintWhatsNew(library);

    saved = ((UpdateCloseFn)Resolve(library, "Update_Close"))();
    printf("Update_Close: 0x%08lX\n", (unsigned long)saved);

    SettingsPath(settingsPath, sizeof settingsPath / sizeof settingsPath[0]);
    printf("Settings.xml is %ls:\n", settingsPath);
    PrintFile(settingsPath);

    FreeLibrary(library);
    CoUninitialize();
    return saved == S_OK ? 0 : 1;
}
