// What the tests share: the harness's environment, files, and VARIANT
// helpers.
#pragma once

#include <string>
#include <windows.h>
#include <oaidl.h>

namespace testenv {

// An environment variable set by the harness; empty when it is not set.
std::wstring Env(const wchar_t* name);
int Port(const wchar_t* name);

// `path` on the update server's http listener.
std::wstring HttpUrl(const std::wstring& path);
// A file served at /d/NAME (placeholders such as @HTTP_PORT@ replaced).
// Names must differ between test programs, which run at the same time.
void WriteServedFile(const std::wstring& name, const std::string& bytes);

// An export of a library the test loaded itself, as the type it has.
template <typename Function>
Function Export(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// This test program's data folder (created by the library when it loads)
// and a file in it.
std::wstring DataFolder();
std::wstring DataFile(const wchar_t* name);

// Whole files as bytes. ReadBytes gives "" and sets *exists false for a
// missing file.
std::string ReadBytes(const std::wstring& path, bool* exists = nullptr);
void WriteBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
// Writes an XML document: the declaration, then `root` holding `children`.
void WriteXmlDocument(const std::wstring& path, const std::string& root, const std::string& children);
void RemoveFile(const std::wstring& path);
// Moves the file's last write time by `seconds`, as a later (or earlier)
// write by another program would have left it. False when it could not.
bool ShiftLastWriteTime(const std::wstring& path, int seconds);

// True when MSXML loads the file (S_OK) and its root has this name.
bool XmlFileHasRoot(const std::wstring& path, const wchar_t* rootName);
// The same for a document's bytes (UTF-8).
bool XmlTextHasRoot(const std::string& bytes, const wchar_t* rootName);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// The process's private bytes now (PagefileUsage: PrivateUsage reads 0
// under Wine); 0 when they cannot be read.
size_t PrivateBytes();

// A VT_BSTR VARIANT (the caller or the callee clears it).
VARIANT TextVariant(const std::wstring& text);
VARIANT IntVariant(int value, VARTYPE type = VT_INT);

// An IUnknown that counts its references, to see whether a VARIANT holding
// it (VT_UNKNOWN) was cleared by the library.
class CountingUnknown : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
    LONG References() const { return m_refs; }
    // A VARIANT that holds one new reference to this object.
    VARIANT Holder();

private:
    LONG m_refs = 1;
};

// COM on the test's thread, as a host has it.
class ComScope {
public:
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
};

}  // namespace testenv
