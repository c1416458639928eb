// Installation: an installer cannot replace the program of a host that still
// runs, so the library writes out the installer launcher it carries, starts
// it with the host's process id, the settings path, the installer and its
// parameters, and the launcher runs the installer once the host has ended.
// Nothing is handed over unless the installer's signature is trusted.
#pragma once

#include <atomic>
#include <windows.h>

#include "platform/Handle.h"
#include "platform/WideString.h"

using platform::WString;

// The full path of the launcher started last (g_proxyPath); empty until
// then. It belongs with the process id in g_proxyPid: both are read and
// written only together, under the launch lock of Installation.cpp (see
// LastLauncher).
class ProxyPath {
public:
    const WString& Get() const { return m_path; }
    void Set(const WString& path) { m_path = path; }

private:
    WString m_path;
};

// The launcher started last (module objects), one pair: its path and its
// process id (empty and 0 until a launcher was started). Read them through
// LastLauncher.
extern ProxyPath g_proxyPath;
extern std::atomic<DWORD> g_proxyPid;

// The launcher started last: its file and its process id, one pair (an id
// alone may be given to another program once the launcher has ended).
struct LauncherIdentity {
    WString path;  // empty, and pid 0, until a launcher was started
    DWORD pid = 0;
};

// The pair as it stands, read under the launch lock; a launch under way is
// waited for.
LauncherIdentity LastLauncher();

// Update_Install after its type checks, on the caller's thread: the launcher
// is started for a trusted installer, the skipped versions are cleared when
// isEraseSkippedVer is set (a clearing that fails is reported through
// OnError), and the host is asked to exit (OnCloseApplication); when nothing
// could be started, OnError receives why, the skipped versions stay and the
// host is not asked to exit.
void InstallUpdate(const WString& installerPath, const WString& installerParams);

// Update_Init's road for an installation prepared during the last run:
// clears the flag in Settings.xml, hands the stored installer to the
// launcher and, once it runs, clears the skipped versions when
// isEraseSkippedVer is set (a clearing that fails is reported through
// OnError). True when the launcher was started. Nothing is handed over when
// the cleared flag could not be saved (it would come back at every launch).
bool RunPreparedInstallation();

// Whether the launcher started last still runs and is the file `path`. A
// process that was given the same id later runs another file: false.
bool IsProxyProcessRunning(const WString& path);

// For the checks that refuse while an installation is under way: the
// launcher started last still runs.
bool LastLauncherIsRunning();
