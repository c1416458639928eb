// CLibProxy: the product name that the installer launcher shows as its
// window title, with the operations around versions and the launcher.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

class CLibProxy {
public:
    // The title the launcher shows; written just before RunProxy.
    platform::WString m_productName;

    // The product version (not the file version) of the executable that
    // started the process, as "%d.%d.%d.%d". False, and `out` unchanged,
    // when that executable carries no readable version information.
    static bool GetHostProductVersion(platform::WString& out);

    // Whether `candidate` is newer than `current`: kCandidateNewer (0),
    // kCandidateOlder (1, also for an empty candidate) or kSameVersion (2).
    // An empty `current` stands for the host executable's product version.
    // Keeps no state; any thread may call it. Versions.h gives the rules.
    static int CompareVersions(platform::WString current, platform::WString candidate);

    // Hands the installer to the launcher: checks the installer's signature
    // (and, when the host executable carries a valid signature, that the
    // installer has the host's publisher), writes the launcher out with that
    // publisher beside it and starts it with this process's id, the settings
    // path, the installer and its parameters. Returns 0 when the launcher
    // runs, its path in `outProxyPath` and its id in `outPid`; else why
    // nothing was started (a Win32 code, or the trust check's HRESULT for an
    // installer that is not trusted: TRUST_E_SUBJECT_NOT_TRUSTED for one of
    // another publisher), the two left as they were. Nothing is written or
    // started for an untrusted installer.
    DWORD RunProxy(const platform::WString& installerPath, const platform::WString& installerParams,
                   platform::WString& outProxyPath, DWORD& outPid);
};

// The module's one CLibProxy (defined with the other module objects).
extern CLibProxy g_proxy;
