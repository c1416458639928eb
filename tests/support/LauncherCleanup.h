// The launchers that the library writes and starts during a test, removed
// again: each waits for this process, which outlives the test.
#pragma once

#include <string>
#include <windows.h>

#include "tests/support/TestEnv.h"
#include "engine/install/Installation.h"

namespace testenv {

// Removes a launcher the library wrote: the program, the publisher file
// beside it and their folder.
inline void RemoveLauncher(const std::wstring& path)
{
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    RemoveFile(path);
    RemoveFile(folder + L"\\publisher");
    RemoveDirectoryW(folder.c_str());
}

// Ends and removes the launcher that the library started while it lives,
// whatever the test's outcome.
class LauncherCleanup {
public:
    LauncherCleanup() : m_pidBefore(LastLauncher().pid) {}
    ~LauncherCleanup()
    {
        const LauncherIdentity launcher = LastLauncher();
        if (launcher.pid == 0 || launcher.pid == m_pidBefore)
            return;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, launcher.pid);
        if (process) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
        RemoveLauncher(launcher.path);
    }
    LauncherCleanup(const LauncherCleanup&) = delete;
    LauncherCleanup& operator=(const LauncherCleanup&) = delete;

private:
    DWORD m_pidBefore;
};

}  // namespace testenv
