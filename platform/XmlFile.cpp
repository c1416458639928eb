// The library's own XML files as files: whether one is still the state last
// read or written (its identity), and its replacement by rename once what
// was written reads back as it must. Apart from the document itself, so that
// a program that only reads a file (the launcher) does not carry it.
#include "platform/XmlDocument.h"

#include <objidl.h>

#include "platform/Handle.h"
#include "platform/LastError.h"

namespace platform {

namespace {

WString FolderOf(const WString& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == WString::npos ? WString(L".") : path.substr(0, slash);
}

// Whether an existing file may be replaced: not read-only and not held open
// by anyone who refuses its deletion. The move checks the same on Windows;
// asking first gives the same answer everywhere.
HRESULT CheckReplaceable(const WString& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return S_OK;  // a new file
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    const UniqueHandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? S_OK : LastErrorResult();
}

// The identity of the file open as `file`.
HRESULT IdentityOf(HANDLE file, FileIdentity& identity)
{
    LARGE_INTEGER size{};
    FILETIME lastWrite{};
    if (!GetFileSizeEx(file, &size) || !GetFileTime(file, nullptr, nullptr, &lastWrite))
        return LastErrorResult();
    identity.size = static_cast<ULONGLONG>(size.QuadPart);
    identity.lastWrite = (static_cast<ULONGLONG>(lastWrite.dwHighDateTime) << 32) | lastWrite.dwLowDateTime;
    identity.known = true;
    return S_OK;
}

// Writes `bytes` as the whole of the file `path`.
HRESULT WriteWholeFile(const WString& path, const std::string& bytes)
{
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return LastErrorResult();
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return LastErrorResult();
    return written == bytes.size() ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

// Whether `readBack`, what the file just written holds, is what it must be.
HRESULT CheckWritten(const std::string& readBack, const std::string& bytes, WrittenCheck check)
{
    if (check == WrittenCheck::SameBytes)
        return readBack == bytes ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    // Parsed as the library will read the file.
    XmlDocument written;
    HRESULT hr = written.Create();
    if (FAILED(hr))
        return hr;
    hr = written.LoadBytes(readBack);
    if (hr == S_OK || hr == E_OUTOFMEMORY)
        return hr;
    return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
}

}  // namespace

XmlFileState XmlDocument::LoadFileIfChanged(const WString& path, FileIdentity& identity, HRESULT* error)
{
    HRESULT ignored = S_OK;
    HRESULT& failure = error ? *error : ignored;
    const FileIdentity known = identity;
    identity = FileIdentity();
    UniqueHandle file = OpenXmlFileForReading(path, failure);
    if (!file)
        return FAILED(failure) ? XmlFileState::Unreadable : XmlFileState::Missing;
    FileIdentity now;
    if (FAILED(failure = IdentityOf(file.Get(), now)))
        return XmlFileState::Unreadable;
    if (now == known) {
        identity = known;
        return XmlFileState::Unchanged;
    }
    if (!m_document && FAILED(failure = Create()))
        return XmlFileState::Unreadable;
    const XmlFileState state = LoadOpenFile(file.Get(), failure);
    if (state != XmlFileState::Unreadable)
        identity = now;  // the state these bytes were read from
    return state;
}

HRESULT ReplaceFileWith(const WString& path, const std::string& bytes, WrittenCheck check, FileIdentity* written)
{
    if (path.empty())
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);  // never a file in the current folder
    wchar_t temporary[MAX_PATH];
    if (!GetTempFileNameW(FolderOf(path).c_str(), L"vtu", 0, temporary))
        return LastErrorResult();
    HRESULT hr = WriteWholeFile(temporary, bytes);
    // What was written is read back as any reader will find it; its identity
    // is the replaced file's, since the move below renames it.
    std::string readBack;
    FileIdentity identity;
    if (hr == S_OK) {
        const UniqueHandle file = OpenXmlFileForReading(temporary, hr);
        if (!file && SUCCEEDED(hr))
            hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (SUCCEEDED(hr))
            hr = IdentityOf(file.Get(), identity);
        if (SUCCEEDED(hr))
            hr = ReadFileToEnd(file.Get(), readBack);
    }
    if (hr == S_OK)
        hr = CheckWritten(readBack, bytes, check);
    if (hr == S_OK)
        hr = CheckReplaceable(path);
    if (hr == S_OK && !MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        hr = LastErrorResult();
    if (hr != S_OK) {
        DeleteFileW(temporary);
        return SUCCEEDED(hr) ? E_FAIL : hr;
    }
    if (written)
        *written = identity;
    return S_OK;
}

HRESULT XmlDocument::SaveReplacing(const WString& path)
{
    if (!m_document)
        return E_POINTER;
    // The document's own serialisation (UTF-8, as it has no declaration of
    // its own), written to memory first.
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
    if (FAILED(hr))
        return hr;
    Variant target;
    target.Get()->vt = VT_UNKNOWN;
    target.Get()->punkVal = stream.Get();
    stream->AddRef();  // the VARIANT's own reference, released when it is cleared
    if (FAILED(hr = m_document->save(target.Value())))
        return hr;
    STATSTG status{};
    LARGE_INTEGER start{};
    if (FAILED(hr = stream->Stat(&status, STATFLAG_NONAME)) ||
        FAILED(hr = stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return hr;
    if (status.cbSize.QuadPart > 0x7FFFFFFF)
        return E_OUTOFMEMORY;
    std::string bytes(static_cast<size_t>(status.cbSize.QuadPart), '\0');
    ULONG got = 0;
    if (!bytes.empty() && FAILED(hr = stream->Read(&bytes[0], static_cast<ULONG>(bytes.size()), &got)))
        return hr;
    bytes.resize(got);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);  // a byte-order mark belongs before the declaration, if anywhere
    return ReplaceFileWith(path, m_declared ? kXmlDeclaration + bytes : bytes, WrittenCheck::Parses);
}

}  // namespace platform
