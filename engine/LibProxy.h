// CLibProxy: the product name that the installer launcher shows as its
// window title, with the operations around versions and the launcher.
#pragma once

#include <windows.h>

#include "../platform/WideString.h"

class CLibProxy {
public:
    // The title the launcher shows; written just before RunProxy.
    platform::WString m_productName;

    // Hands the installer to the launcher: checks the installer's signature,
    // writes the launcher out (its path into `outProxyPath`) and starts it
    // with this process's id, the settings path, the installer and its
    // parameters (its id into `outPid`). Returns 0 when the launcher runs,
    // else why nothing was started: a Win32 code, or the trust check's
    // HRESULT for an installer that is not trusted. Nothing is written or
    // started for an untrusted installer.
    DWORD RunProxy(const platform::WString& installerPath, const platform::WString& installerParams,
                   platform::WString& outProxyPath, DWORD& outPid);
};
