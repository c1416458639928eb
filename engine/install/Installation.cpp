#include "engine/install/Installation.h"

#include <vector>

#include "platform/Handle.h"
#include "platform/LastError.h"
#include "engine/host/Callbacks.h"
#include "engine/install/LibProxy.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/SkippedVersions.h"

using platform::LastErrorOr;
using platform::UniqueHandle;

namespace {

// One installation is handed over at a time: the product name in g_proxy
// and the launcher's path and id (g_proxyPath, g_proxyPid) are written
// together, and the path and id are read together, under this lock. Built
// when the module loads, not at its first use: a guarded static would take
// the runtime's guard lock, whose handle outlives every unload.
platform::CriticalSection g_launchLock;

platform::CriticalSection& LaunchLock()
{
    return g_launchLock;
}

// Starts the launcher for the installer; see CLibProxy::RunProxy. Only a
// launcher that runs replaces the pair of the one started before: a path
// paired with an earlier launcher's id would hide that launcher, which still
// waits to install.
DWORD LaunchInstaller(const WString& installerPath, const WString& installerParams)
{
    platform::ScopedLock hold(LaunchLock());
    g_proxy.m_productName = g_settings.GetProductName();
    WString proxyPath;
    DWORD pid = 0;
    const DWORD error = g_proxy.RunProxy(installerPath, installerParams, proxyPath, pid);
    if (error == ERROR_SUCCESS) {
        g_proxyPath.Set(proxyPath);
        g_proxyPid.store(pid);
    }
    return error;
}

// Whether process `pid` runs the file `path`.
bool ProcessRunsFile(DWORD pid, const WString& path)
{
    if (pid == 0 || path.empty())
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

// A new version is being installed (its launcher runs): the versions skipped
// so far are forgotten when the settings say so. An installer that was not
// started leaves them. A list that cannot be cleared (the file busy or not
// readable) is reported through OnError; the installation goes on.
void EraseSkippedVersionsWhenConfigured()
{
    if (!g_settings.Get(&SettingsFields::isEraseSkippedVer))
        return;
    const HRESULT hr = g_skippedVersions.Clear();
    if (FAILED(hr))
        CallOnError(platform::ErrorCodeOf(hr));
}

}  // namespace

LauncherIdentity LastLauncher()
{
    platform::ScopedLock hold(LaunchLock());
    LauncherIdentity last;
    last.path = g_proxyPath.Get();
    last.pid = g_proxyPid.load();
    return last;
}

bool IsProxyProcessRunning(const WString& path)
{
    const LauncherIdentity last = LastLauncher();
    return last.path == path && ProcessRunsFile(last.pid, path);
}

bool LastLauncherIsRunning()
{
    const LauncherIdentity last = LastLauncher();
    return ProcessRunsFile(last.pid, last.path);
}

void InstallUpdate(const WString& installerPath, const WString& installerParams)
{
    const DWORD error = LaunchInstaller(installerPath, installerParams);
    if (error != ERROR_SUCCESS) {
        CallOnError(error);
        return;
    }
    EraseSkippedVersionsWhenConfigured();
    CallOnCloseApplication();
}

bool RunPreparedInstallation()
{
    g_settings.Set(&SettingsFields::isRunInstall, false);
    if (FAILED(g_settings.Save()))
        return false;
    const SettingsFields fields = g_settings.Snapshot();
    if (LaunchInstaller(fields.installFilePath, fields.installFilePathParams) != ERROR_SUCCESS)
        return false;
    EraseSkippedVersionsWhenConfigured();
    return true;
}
