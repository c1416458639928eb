// A process that runs the file g_proxyPath names, with the id g_proxyPid:
// the installer launcher as the schedule and the checks see it.
#pragma once

#include <string>
#include <windows.h>

#include "tests/support/InstallerFixtures.h"
#include "engine/install/Installation.h"

namespace testenv {

class RunningLauncher {
public:
    RunningLauncher()
        : m_hold(L"VT_FAKE_HOLD_MS", L"60000"), m_process(BinFile(L"fake_installer.exe"), L"fake_installer.exe")
    {
        wchar_t image[MAX_PATH];
        DWORD size = MAX_PATH;
        if (m_process.Started() && QueryFullProcessImageNameW(m_process.Handle(), 0, image, &size)) {
            g_proxyPath.Set(std::wstring(image, size));
            g_proxyPid.store(m_process.Id());
        }
    }
    ~RunningLauncher() { g_proxyPid.store(0); }
    RunningLauncher(const RunningLauncher&) = delete;
    RunningLauncher& operator=(const RunningLauncher&) = delete;

    bool Started() { return g_proxyPid.load() != 0; }

private:
    ScopedEnv m_hold;
    ChildProcess m_process;
};

}  // namespace testenv
