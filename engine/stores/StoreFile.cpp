#include "engine/stores/StoreFile.h"

#include <cstring>
#include <string>
#include <objidl.h>

#include "platform/Com.h"
#include "platform/Handle.h"
#include "platform/LastError.h"

using platform::ComPtr;
using platform::ErrorResult;
using platform::UniqueHandle;
using platform::WString;

StoreFileState LoadStoreFile(const WString& path, platform::XmlDocument& doc, HRESULT* error)
{
    HRESULT ignored = S_OK;
    HRESULT& failure = error ? *error : ignored;
    failure = S_OK;

    // Write sharing is refused: a file that someone is writing in place is
    // busy, and half of it must not be taken for a broken file. Delete sharing
    // lets another save replace the file while the old bytes are read.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return StoreFileState::Missing;
        failure = ErrorResult(code);
        return StoreFileState::Unreadable;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            failure = ErrorResult(GetLastError());
            return StoreFileState::Unreadable;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    file.Reset();
    if (bytes.empty())
        return StoreFileState::Malformed;

    // The parser reads the bytes from a stream, so it detects their encoding
    // from the declaration as it does for a file.
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
    ULONG written = 0;
    if (SUCCEEDED(hr))
        hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER start{};
    if (SUCCEEDED(hr))
        hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) {
        failure = hr;
        return StoreFileState::Unreadable;
    }
    platform::Variant source;
    source.Get()->vt = VT_UNKNOWN;
    source.Get()->punkVal = stream.Get();
    stream->AddRef();  // the VARIANT's own reference, released when it is cleared
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = doc.Get() ? doc.Get()->load(source.Value(), &loaded) : E_POINTER;
    if (hr == S_OK && loaded == VARIANT_TRUE)
        return StoreFileState::Loaded;
    // The bytes are all in memory, so any other answer is about them (MSXML
    // gives S_FALSE, Wine's E_FAIL), except a lack of memory.
    if (hr == E_OUTOFMEMORY) {
        failure = hr;
        return StoreFileState::Unreadable;
    }
    return StoreFileState::Malformed;
}

void CreateStoreFileIfMissing(const WString& path, const char* bytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;  // it exists (or cannot be made): left as it is
    const DWORD size = static_cast<DWORD>(std::strlen(bytes));
    DWORD written = 0;
    const bool complete = WriteFile(file.Get(), bytes, size, &written, nullptr) && written == size;
    file.Reset();
    if (!complete)
        DeleteFileW(path.c_str());  // our own partial file: better none than a broken one
}
