#include "launcher/PublisherHandOver.h"

#include "platform/LastError.h"

using platform::LastErrorOr;

DWORD ReadPublisherHandOver(PublisherHandOver& out, const wchar_t* path)
{
    out.name = CERT_NAME_BLOB{};
    wchar_t beside[MAX_PATH];
    if (!path) {
        // The launcher runs from a path shorter than MAX_PATH (the platform
        // starts no program from a longer one); a path cut short would name
        // another file.
        DWORD length = GetModuleFileNameW(nullptr, beside, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return ERROR_FILENAME_EXCED_RANGE;
        while (length > 0 && beside[length - 1] != L'\\')
            --length;
        if (length + sizeof kPublisherFileName / sizeof(wchar_t) > MAX_PATH)
            return ERROR_FILENAME_EXCED_RANGE;
        memcpy(beside + length, kPublisherFileName, sizeof kPublisherFileName);
        path = beside;
    }

    platform::UniqueHandle file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return LastErrorOr(ERROR_OPEN_FAILED);
    // One byte more than the largest, to see that a file is larger; one
    // read of a local file gives all of it up to the size asked for.
    out.memory.Reset(LocalAlloc(LMEM_FIXED, PublisherHandOver::kLargest + 1));
    if (!out.memory)
        return LastErrorOr(ERROR_NOT_ENOUGH_MEMORY);
    DWORD read = 0;
    if (!ReadFile(file.Get(), out.memory.Get(), PublisherHandOver::kLargest + 1, &read, nullptr))
        return LastErrorOr(ERROR_READ_FAULT);
    if (read > PublisherHandOver::kLargest)
        return ERROR_INVALID_DATA;
    out.name = CERT_NAME_BLOB{read, static_cast<BYTE*>(out.memory.Get())};
    return ERROR_SUCCESS;
}
