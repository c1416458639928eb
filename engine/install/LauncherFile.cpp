#include "engine/install/LauncherFile.h"

#include <objbase.h>
#include <vector>

#include "platform/LastError.h"
#include "platform/ModulePath.h"
#include "resources/resource_ids.h"
#include "launcher/PublisherHandOver.h"
#include "engine/settings/DataFolder.h"

using platform::LastErrorOr;
using platform::UniqueHandle;

namespace {

WString TemporaryFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return WString();
        if (length < buffer.size())
            return WString(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

// The launcher folders are named kLauncherFolderPrefix and 16 hexadecimal
// digits (capitals); nothing else under the temporary folder is ours.
const wchar_t kLauncherFolderPrefix[] = L"VantrelLauncher-";
constexpr size_t kLauncherFolderDigits = 16;
const wchar_t kLauncherFileName[] = L"proxy.exe";

bool IsLauncherFolderName(const WString& name)
{
    const WString prefix = kLauncherFolderPrefix;
    if (name.size() != prefix.size() + kLauncherFolderDigits || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const wchar_t c = name[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')))
            return false;
    }
    return true;
}

// 16 hexadecimal digits nobody can foresee; empty when no GUID can be had.
WString UnforeseeableName()
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid)))
        return WString();
    static const wchar_t digits[] = L"0123456789ABCDEF";
    WString name;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&guid);
    for (size_t i = 0; i < 8; ++i) {
        name += digits[bytes[i] >> 4];
        name += digits[bytes[i] & 0xF];
    }
    return name;
}

// Claims a folder of our own under `temporary`: CreateDirectoryW fails for
// a name that exists, so a folder somebody prepared is never used. `name`
// receives the folder's name.
DWORD CreatePrivateFolder(const WString& temporary, WString& name)
{
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 16 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        const WString digits = UnforeseeableName();
        if (digits.empty())
            return ERROR_GEN_FAILURE;  // a name others could foresee is never used
        const WString candidate = kLauncherFolderPrefix + digits;
        if (CreateDirectoryW((temporary + candidate).c_str(), nullptr)) {
            name = candidate;
            return ERROR_SUCCESS;
        }
        error = LastErrorOr(ERROR_CANNOT_MAKE);
    }
    return error;
}

// Removes a launcher folder with its proxy.exe and the publisher beside it;
// a folder whose proxy.exe is there and cannot be deleted stays whole (its
// launcher may still read the publisher), one that holds anything else
// stays with that.
void RemoveLauncherFolder(const WString& folder)
{
    const WString launcher = folder + L"\\" + kLauncherFileName;
    if (!DeleteFileW(launcher.c_str()) && GetFileAttributesW(launcher.c_str()) != INVALID_FILE_ATTRIBUTES)
        return;
    DeleteFileW((folder + L"\\" + kPublisherFileName).c_str());
    RemoveDirectoryW(folder.c_str());
}

// Writes `size` bytes into the new file `path` and holds it in `held`.
// CREATE_NEW: a file somebody put there first is never used. 0, or why the
// file could not be written whole.
DWORD WriteHeldFile(const WString& path, const void* bytes, DWORD size, UniqueHandle& held)
{
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return LastErrorOr(ERROR_CANNOT_MAKE);
    DWORD written = 0;
    if (size != 0 && !(WriteFile(file.Get(), bytes, size, &written, nullptr) && written == size))
        return LastErrorOr(ERROR_WRITE_FAULT);
    // Held before the writer lets go, so that the file is never without a
    // handle that refuses its deletion (the writer's is still open, hence
    // the write sharing).
    held.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    return held ? ERROR_SUCCESS : LastErrorOr(ERROR_OPEN_FAILED);
}

}  // namespace

WString BuildLauncherCommandLine(DWORD hostPid, const WString& settingsPath, const WString& installerPath,
                                 const WString& installerParams)
{
    // FormatW (the system's msvcrt), not std::to_wstring: that formats through
    // MinGW's own printf, whose floating-point code would add 26 KB to the DLL.
    return platform::FormatW(L"%lu", hostPid) + L" \"" + settingsPath + L"\" \"" + installerPath + L"\" \"" +
           installerParams + L"\"";
}

WString GetSettingsFilePath()
{
    return DataFilePath(L"Settings.xml");
}

void RemoveEarlierLaunchers(const WString& temporary, const WString& keep)
{
    WIN32_FIND_DATAW found;
    const platform::FileSearch search(FindFirstFileW((temporary + kLauncherFolderPrefix + L"*").c_str(), &found));
    for (bool more = search.Valid(); more; more = FindNextFileW(search.Get(), &found) != FALSE) {
        const WString name = found.cFileName;
        // A link is never followed: what it leads to is not ours.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsLauncherFolderName(name) || name == keep)
            continue;
        const WString folder = temporary + name;
        const DWORD launcher = GetFileAttributesW((folder + L"\\" + kLauncherFileName).c_str());
        if (launcher == INVALID_FILE_ATTRIBUTES ||
            (launcher & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        RemoveLauncherFolder(folder);
    }
}

WString ExtractProxy(const CERT_NAME_BLOB* publisher, DWORD& error, LauncherHold& held)
{
    const HMODULE module = platform::ThisModule();
    const HRSRC found = FindResourceExW(module, L"RT_EXE", MAKEINTRESOURCEW(IDR_PROXY_EXE), IDR_PROXY_EXE_LANGUAGE);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || size == 0) {
        error = LastErrorOr(ERROR_RESOURCE_NAME_NOT_FOUND);
        return WString();
    }

    const WString temporary = TemporaryFolder();
    if (temporary.empty()) {
        error = LastErrorOr(ERROR_PATH_NOT_FOUND);
        return WString();
    }
    WString name;
    error = CreatePrivateFolder(temporary, name);
    if (error != ERROR_SUCCESS)
        return WString();
    const WString folder = temporary + name;
    const WString path = folder + L"\\" + kLauncherFileName;
    // The publisher first: a folder with its launcher in it is complete.
    LauncherHold hold;
    error = WriteHeldFile(folder + L"\\" + kPublisherFileName, publisher ? publisher->pbData : nullptr,
                          publisher ? publisher->cbData : 0, hold.publisher);
    if (error == ERROR_SUCCESS)
        error = WriteHeldFile(path, bytes, size, hold.launcher);
    if (error != ERROR_SUCCESS) {
        // Half a launch is never left behind to be started.
        hold = LauncherHold();
        RemoveLauncherFolder(folder);
        return WString();
    }
    held = std::move(hold);
    RemoveEarlierLaunchers(temporary, name);
    return path;
}
