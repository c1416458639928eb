/*
 * A host compiled for the MSVC ABI (clang --target=i686-pc-windows-msvc)
 * and linked by lld-link against VantrelUpdate.lib, as a host built with
 * Microsoft's tools is. MinGW's headers do not compile for that target, so
 * it declares the few types and functions it needs itself, and it runs
 * without a C runtime: HostEntry is its entry point.
 *
 * It calls exports that take VARIANTs by value and one that returns a
 * VARIANT (by a hidden pointer, which the callee pops under __stdcall), and
 * checks around each call that the stack pointer is where it was: a
 * mismatch of the two compilers' conventions shows there. Exit code: the
 * number of failed checks, each printed.
 */

typedef __WCHAR_TYPE__ OLECHAR;
typedef OLECHAR* BSTR;
typedef unsigned short VARTYPE;
typedef long HRESULT;

/* The 32-bit VARIANT: 16 bytes, aligned as its double member is. */
typedef struct {
    VARTYPE vt;
    unsigned short reserved1, reserved2, reserved3;
    union {
        long lVal;
        BSTR bstrVal;
        double dblVal;
        long long llVal;
    } value;
} VARIANT;

enum { VT_EMPTY = 0, VT_BSTR = 8 };

__declspec(dllimport) int __stdcall Update_Init(VARIANT url, VARIANT version);
__declspec(dllimport) HRESULT __stdcall Update_Close(void);
__declspec(dllimport) unsigned char __stdcall Update_SetLanguage(VARIANT language);
__declspec(dllimport) void __stdcall Update_GetLanguage(VARIANT* language);
__declspec(dllimport) VARIANT __stdcall Stats_UserID(void);

__declspec(dllimport) BSTR __stdcall SysAllocString(const OLECHAR* text);
__declspec(dllimport) HRESULT __stdcall VariantClear(VARIANT* value);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

#define READ_STACK_POINTER(into) __asm__ volatile("movl %%esp, %0" : "=r"(into))

static unsigned int failures;

static void Print(const char* text)
{
    unsigned long size = 0, written = 0;
    while (text[size])
        ++size;
    WriteFile(GetStdHandle((unsigned long)-11), text, size, &written, 0);
}

static void Check(int condition, const char* what)
{
    Print(condition ? "ok: " : "FAILED: ");
    Print(what);
    Print("\n");
    if (!condition)
        ++failures;
}

static unsigned int Length(const OLECHAR* text)
{
    unsigned int n = 0;
    while (text && text[n])
        ++n;
    return n;
}

static int SameText(const OLECHAR* a, const OLECHAR* b)
{
    unsigned int i = 0;
    if (!a || !b)
        return 0;
    for (; a[i] && a[i] == b[i]; ++i) {
    }
    return a[i] == b[i];
}

static VARIANT Empty(void)
{
    VARIANT v;
    v.vt = VT_EMPTY;
    v.reserved1 = v.reserved2 = v.reserved3 = 0;
    v.value.llVal = 0;
    return v;
}

static VARIANT Text(const OLECHAR* text)
{
    VARIANT v = Empty();
    v.vt = VT_BSTR;
    v.value.bstrVal = SysAllocString(text);
    return v;
}

void HostEntry(void)
{
    unsigned int before, after;
    VARIANT id, language = Empty();
    int initialised;
    unsigned char stored;

    READ_STACK_POINTER(before);
    id = Stats_UserID();
    READ_STACK_POINTER(after);
    Check(before == after, "Stats_UserID returns its VARIANT and leaves the stack as it was");
    Check(id.vt == VT_BSTR && Length(id.value.bstrVal) == 0, "before Update_Init the user id is the empty text");
    VariantClear(&id);

    READ_STACK_POINTER(before);
    initialised = Update_Init(Text(L"http://localhost/f/manifest.xml"), Text(L"1.0"));
    READ_STACK_POINTER(after);
    Check(before == after, "Update_Init takes two VARIANTs and leaves the stack as it was");
    Check(initialised == 0, "Update_Init returns 0");

    READ_STACK_POINTER(before);
    stored = Update_SetLanguage(Text(L"1031"));
    READ_STACK_POINTER(after);
    Check(before == after, "Update_SetLanguage leaves the stack as it was");
    Check(stored != 0, "Update_SetLanguage stores a text VARIANT");
    Update_GetLanguage(&language);
    Check(language.vt == VT_BSTR && SameText(language.value.bstrVal, L"1031"),
          "Update_GetLanguage gives back what was set");
    VariantClear(&language);

    READ_STACK_POINTER(before);
    id = Stats_UserID();
    READ_STACK_POINTER(after);
    Check(before == after, "Stats_UserID after Update_Init leaves the stack as it was");
    Check(id.vt == VT_BSTR && Length(id.value.bstrVal) == 36 && id.value.bstrVal[8] == L'-',
          "after Update_Init the user id is a GUID's text");
    VariantClear(&id);

    Check(Update_Close() == 0, "Update_Close saves the settings");
    ExitProcess(failures);
}
