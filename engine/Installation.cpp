#include "Installation.h"

#include <objbase.h>
#include <vector>

#include "../platform/Handle.h"
#include "../platform/InstallerTrust.h"
#include "../platform/WorkerThread.h"
#include "../resources/resource_ids.h"
#include "Callbacks.h"
#include "DataFolder.h"
#include "Globals.h"

using platform::UniqueHandle;

namespace {

DWORD LastErrorOr(DWORD fallback)
{
    const DWORD error = GetLastError();
    return error ? error : fallback;
}

// One installation is handed over at a time: the product name in g_proxy
// and the launcher's path and id are written together.
platform::CriticalSection& LaunchLock()
{
    static platform::CriticalSection lock;
    return lock;
}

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

// 16 hexadecimal digits nobody can foresee.
WString UnforeseeableName()
{
    GUID guid{};
    CoCreateGuid(&guid);
    static const wchar_t digits[] = L"0123456789ABCDEF";
    WString name;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&guid);
    for (size_t i = 0; i < 8; ++i) {
        name += digits[bytes[i] >> 4];
        name += digits[bytes[i] & 0xF];
    }
    return name;
}

// Claims a folder of our own under the temporary folder: CreateDirectoryW
// fails for a name that exists, so a folder somebody prepared is never used.
DWORD CreatePrivateFolder(WString& folder)
{
    const WString temporary = TemporaryFolder();
    if (temporary.empty())
        return LastErrorOr(ERROR_PATH_NOT_FOUND);
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 16 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        const WString candidate = temporary + L"VantrelLauncher-" + UnforeseeableName();
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            folder = candidate;
            return ERROR_SUCCESS;
        }
        error = LastErrorOr(ERROR_CANNOT_MAKE);
    }
    return error;
}

// Starts the launcher for the installer; see CLibProxy::RunProxy. Publishes
// the launcher's path (once written) and id (once started).
DWORD LaunchInstaller(const WString& installerPath, const WString& installerParams)
{
    platform::ScopedLock hold(LaunchLock());
    g_proxy.m_productName = g_settings.GetProductName();
    WString proxyPath;
    DWORD pid = 0;
    const DWORD error = g_proxy.RunProxy(installerPath, installerParams, proxyPath, pid);
    if (!proxyPath.empty())
        g_proxyPath.Set(proxyPath);
    if (error == ERROR_SUCCESS)
        g_proxyPid.store(pid);
    return error;
}

// A new version is being installed: the versions skipped so far are
// forgotten when the settings say so.
void EraseSkippedVersionsWhenConfigured()
{
    if (g_settings.Get(&SettingsFields::isEraseSkippedVer))
        g_skippedVersions.Clear();
}

}  // namespace

WString BuildLauncherCommandLine(DWORD hostPid, const WString& settingsPath, const WString& installerPath,
                                 const WString& installerParams)
{
    return std::to_wstring(hostPid) + L" \"" + settingsPath + L"\" \"" + installerPath + L"\" \"" +
           installerParams + L"\"";
}

WString GetSettingsFilePath()
{
    return DataFilePath(L"Settings.xml");
}

WString ExtractProxy(DWORD& error)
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

    WString folder;
    error = CreatePrivateFolder(folder);
    if (error != ERROR_SUCCESS)
        return WString();
    const WString path = folder + L"\\proxy.exe";
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = LastErrorOr(ERROR_CANNOT_MAKE);
        RemoveDirectoryW(folder.c_str());
        return WString();
    }
    DWORD written = 0;
    const bool complete = WriteFile(file.Get(), bytes, size, &written, nullptr) && written == size;
    if (!complete)
        error = LastErrorOr(ERROR_WRITE_FAULT);
    file.Reset();
    if (!complete) {
        // Half a program is never left behind to be started.
        DeleteFileW(path.c_str());
        RemoveDirectoryW(folder.c_str());
        return WString();
    }
    error = ERROR_SUCCESS;
    return path;
}

DWORD CLibProxy::RunProxy(const WString& installerPath, const WString& installerParams, WString& outProxyPath,
                          DWORD& outPid)
{
    const platform::InstallerTrust trust = platform::CheckInstallerTrust(installerPath.c_str());
    if (!trust.Trusted())
        return trust.error;

    DWORD error = ERROR_SUCCESS;
    const WString proxyPath = ExtractProxy(error);
    if (proxyPath.empty())
        return error;
    outProxyPath = proxyPath;

    // The launcher captions its windows with the title it is given.
    std::vector<wchar_t> title(m_productName.begin(), m_productName.end());
    title.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpTitle = title.data();

    const WString commandLine =
        BuildLauncherCommandLine(GetCurrentProcessId(), GetSettingsFilePath(), installerPath, installerParams);
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');

    PROCESS_INFORMATION created{};
    if (!CreateProcessW(proxyPath.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &created))
        return LastErrorOr(ERROR_GEN_FAILURE);
    // The launcher runs on its own; the library keeps no handle to it.
    UniqueHandle process(created.hProcess);
    UniqueHandle thread(created.hThread);
    outPid = created.dwProcessId;
    return ERROR_SUCCESS;
}

bool IsProxyProcessRunning(const WString& path)
{
    const DWORD pid = g_proxyPid.load();
    if (pid == 0)
        return false;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    if (!process || WaitForSingleObject(process.Get(), 0) != WAIT_TIMEOUT)
        return false;
    std::vector<wchar_t> image(MAX_PATH);
    for (;;) {
        DWORD size = static_cast<DWORD>(image.size());
        if (QueryFullProcessImageNameW(process.Get(), 0, image.data(), &size))
            return WString(image.data(), size) == path;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || image.size() >= 32768)
            return false;
        image.resize(image.size() * 2);
    }
}

bool LastLauncherIsRunning()
{
    if (g_proxyPid.load() == 0)
        return false;
    const WString path = g_proxyPath.Get();
    return !path.empty() && IsProxyProcessRunning(path);
}

void InstallUpdate(const WString& installerPath, const WString& installerParams)
{
    EraseSkippedVersionsWhenConfigured();
    const DWORD error = LaunchInstaller(installerPath, installerParams);
    if (error != ERROR_SUCCESS) {
        CallOnError(error);
        return;
    }
    CallOnCloseApplication();
}

bool RunPreparedInstallation()
{
    g_settings.Set(&SettingsFields::isRunInstall, false);
    if (FAILED(g_settings.Save()))
        return false;
    EraseSkippedVersionsWhenConfigured();
    const SettingsFields fields = g_settings.Snapshot();
    return LaunchInstaller(fields.installFilePath, fields.installFilePathParams) == ERROR_SUCCESS;
}
