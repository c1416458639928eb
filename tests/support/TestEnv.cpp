#include "tests/support/TestEnv.h"

#include <msxml.h>
#include <psapi.h>
#include <shlobj.h>
#include <vector>

namespace testenv {

std::wstring Env(const wchar_t* name)
{
    wchar_t buffer[4096];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 4096);
    return length > 0 && length < 4096 ? std::wstring(buffer, length) : std::wstring();
}

int Port(const wchar_t* name)
{
    return _wtoi(Env(name).c_str());
}

std::wstring HttpUrl(const std::wstring& path)
{
    return L"http://localhost:" + std::to_wstring(Port(L"VT_HTTP_PORT")) + path;
}

void WriteServedFile(const std::wstring& name, const std::string& bytes)
{
    CreateDirectoryW((Env(L"VT_STATE_DIR") + L"\\dyn").c_str(), nullptr);
    WriteBytes(Env(L"VT_STATE_DIR") + L"\\dyn\\" + name, bytes);
}

std::wstring DataFolder()
{
    wchar_t common[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common);
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    const wchar_t* name = wcsrchr(module, L'\\');
    return std::wstring(common) + L"\\Vantrel\\" + (name ? name + 1 : module);
}

std::wstring DataFile(const wchar_t* name)
{
    return DataFolder() + L"\\" + name;
}

std::string ReadBytes(const std::wstring& path, bool* exists)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (exists)
        *exists = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void WriteXmlDocument(const std::wstring& path, const std::string& root, const std::string& children)
{
    WriteBytes(path, "<?xml version='1.0' encoding='utf-8'?><" + root + ">" + children + "</" + root + ">");
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveFile(const std::wstring& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

bool ShiftLastWriteTime(const std::wstring& path, int seconds)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES, share, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    FILETIME written{};
    bool shifted = false;
    if (GetFileTime(file, nullptr, nullptr, &written)) {
        ULARGE_INTEGER ticks{};
        ticks.LowPart = written.dwLowDateTime;
        ticks.HighPart = written.dwHighDateTime;
        ticks.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) * 10000000);
        written.dwLowDateTime = ticks.LowPart;
        written.dwHighDateTime = ticks.HighPart;
        shifted = SetFileTime(file, nullptr, nullptr, &written) != FALSE;
    }
    CloseHandle(file);
    return shifted;
}

namespace {

// Loads the document with `load` and tells whether its root is `rootName`.
template <typename Load>
bool DocumentHasRoot(Load load, const wchar_t* rootName)
{
    IXMLDOMDocument* doc = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&doc))))
        return false;
    bool result = false;
    if (load(doc) == S_OK) {
        IXMLDOMElement* root = nullptr;
        if (doc->get_documentElement(&root) == S_OK && root) {
            BSTR name = nullptr;
            if (root->get_tagName(&name) == S_OK)
                result = name && wcscmp(name, rootName) == 0;
            SysFreeString(name);
            root->Release();
        }
    }
    doc->Release();
    return result;
}

}  // namespace

bool XmlFileHasRoot(const std::wstring& path, const wchar_t* rootName)
{
    return DocumentHasRoot(
        [&](IXMLDOMDocument* doc) {
            VARIANT source = TextVariant(path);
            VARIANT_BOOL ok = VARIANT_FALSE;
            const HRESULT hr = doc->load(source, &ok);
            VariantClear(&source);
            return hr;
        },
        rootName);
}

bool XmlTextHasRoot(const std::string& bytes, const wchar_t* rootName)
{
    const size_t start = bytes.find('<');
    const std::wstring text = FromUtf8(start == std::string::npos ? std::string() : bytes.substr(start));
    // loadXML refuses a declaration that names an encoding other than the
    // text's own (UTF-16 here), so it is left out.
    const size_t end = text.find(L"?>");
    const std::wstring body = text.compare(0, 5, L"<?xml") == 0 && end != std::wstring::npos ? text.substr(end + 2) : text;
    return DocumentHasRoot(
        [&](IXMLDOMDocument* doc) {
            BSTR source = SysAllocStringLen(body.data(), static_cast<UINT>(body.size()));
            VARIANT_BOOL ok = VARIANT_FALSE;
            const HRESULT hr = doc->loadXML(source, &ok);
            SysFreeString(source);
            return hr;
        },
        rootName);
}

std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

size_t PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PagefileUsage;
}

VARIANT TextVariant(const std::wstring& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

VARIANT IntVariant(int value, VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    v.intVal = value;
    return v;
}

HRESULT CountingUnknown::QueryInterface(REFIID iid, void** out)
{
    if (iid == IID_IUnknown) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

VARIANT CountingUnknown::Holder()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = this;
    AddRef();
    return v;
}

}  // namespace testenv
