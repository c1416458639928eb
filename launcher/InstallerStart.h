// Starting the installer: checked once more, created suspended, or started
// elevated when it asks for it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "platform/Handle.h"
#include "platform/InstallerTrust.h"
#include "launcher/CommandLine.h"

struct InstallerProcess {
    platform::UniqueHandle process;
    // The installer's main thread while it waits to be resumed; none for an
    // installer started elevated, which runs at once.
    platform::UniqueHandle thread;
    // Why the installer could not be resumed; 0 while nothing failed.
    DWORD resumeError = ERROR_SUCCESS;

    // Lets a suspended installer run; a second call changes nothing. When
    // the platform refuses, the installer, which has not run, is ended, so
    // that nothing waits for it for ever, and resumeError tells why.
    void Resume();
};

// The two system calls that start a process, replaceable for tests.
struct ProcessApi {
    decltype(&CreateProcessW) createProcess = &CreateProcessW;
    decltype(&ShellExecuteExW) shellExecuteEx = &ShellExecuteExW;
};

// Checks the installer's signature (it may have been replaced while the
// host exited), and its publisher when one is `required` (null: none; see
// PublisherHandOver.h), and starts it: suspended, with the launcher's
// environment and current directory, inheriting nothing. An installer that
// needs elevation is started through the "runas" verb instead, and then
// runs at once. Returns 0 with `out` filled, or why nothing was started: a
// Win32 code or the trust check's HRESULT.
DWORD StartInstaller(const LauncherArguments& arguments, const CERT_NAME_BLOB* required, InstallerProcess& out,
                     const ProcessApi& api = ProcessApi());
