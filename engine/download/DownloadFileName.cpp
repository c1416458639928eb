#include "engine/download/DownloadFileName.h"

using platform::WString;

namespace {

bool IsControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

wchar_t Upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// The device names the system resolves in every folder, compared on the
// text before the first "." with trailing blanks dropped, as the system does.
bool IsDeviceName(const WString& name)
{
    WString stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    for (wchar_t& c : stem)
        c = Upper(c);
    static const wchar_t* const kFixed[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* fixed : kFixed) {
        if (stem == fixed)
            return true;
    }
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0)) {
        const wchar_t digit = stem[3];
        // The superscript digits count as well.
        return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
    }
    return false;
}

// Whether something is in the way at `path`: a folder of that name, or a
// file the system keeps from being opened (one pending deletion).
bool Occupied(const WString& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

WString DownloadFileName(const WString& linkPath)
{
    const size_t slash = linkPath.rfind(L'/');
    return slash == WString::npos ? linkPath : linkPath.substr(slash + 1);
}

bool IsPlainFileName(const WString& name)
{
    if (name.empty() || name.find(L"..") != WString::npos)
        return false;
    if (name.back() == L'.' || name.back() == L' ')
        return false;
    for (wchar_t c : name) {
        if (IsControl(c) || wcschr(L"\\/:?*\"<>|", c))
            return false;
    }
    return !IsDeviceName(name);
}

WString FullFolderPath(const WString& folder)
{
    if (folder.empty())
        return folder;
    const DWORD needed = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return folder;
    WString full(needed, L'\0');
    const DWORD length = GetFullPathNameW(folder.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed)
        return folder;
    full.resize(length);
    return full;
}

WString WithTrailingBackslash(const WString& folder)
{
    if (!folder.empty() && folder.back() == L'\\')
        return folder;
    return folder + L"\\";
}

WString UniqueCandidate(const WString& name, unsigned int index)
{
    if (index == 0)
        return name;
    const size_t dot = name.rfind(L'.');
    const WString base = dot == WString::npos ? name : name.substr(0, dot);
    const WString ext = dot == WString::npos ? WString() : name.substr(dot);
    return base + platform::FormatW(L"(%d)", static_cast<int>(index - 1)) + ext;
}

DWORD ClaimUniqueFile(const WString& folder, const WString& name, WString& path, platform::UniqueHandle& file)
{
    for (unsigned int index = 0; index < kMaxUniqueCandidates; ++index) {
        const WString candidate = folder + UniqueCandidate(name, index);
        HANDLE created = CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            file.Reset(created);
            path = candidate;
            return ERROR_SUCCESS;
        }
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                           (error == ERROR_ACCESS_DENIED && Occupied(candidate));
        if (!taken)
            return error;
    }
    return ERROR_FILE_EXISTS;
}
