#include "launcher/InstallerStart.h"

#include <vector>

#include "platform/InstallerTrust.h"
#include "platform/LastError.h"

using platform::LastErrorOr;

namespace {

// Missing from some SDK headers.
constexpr DWORD kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED

}  // namespace

void InstallerProcess::Resume()
{
    if (!thread)
        return;
    if (ResumeThread(thread.Get()) != static_cast<DWORD>(-1))
        return;
    resumeError = LastErrorOr(ERROR_GEN_FAILURE);
    TerminateProcess(process.Get(), resumeError);
    thread.Reset();
}

DWORD StartInstaller(const LauncherArguments& arguments, const CERT_NAME_BLOB* required, InstallerProcess& out,
                     const ProcessApi& api)
{
    // The file stays held against writers and deleters until it has been
    // started, so the program that starts is the one that was checked.
    const platform::InstallerTrust trust = platform::CheckInstallerTrust(arguments.installerPath.c_str(), required);
    if (!trust.Trusted())
        return trust.error;

    const std::wstring commandLine = arguments.InstallerCommandLine();
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    // The path goes in as the application name as well: given only in the
    // command line, a path without an extension would have ".exe" added,
    // and another file than the checked one would start.
    if (api.createProcess(arguments.installerPath.c_str(), writable.data(), nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED, nullptr, nullptr, &startup, &created)) {
        out.process.Reset(created.hProcess);
        out.thread.Reset(created.hThread);
        return ERROR_SUCCESS;
    }
    const DWORD error = LastErrorOr(ERROR_GEN_FAILURE);
    if (error != kElevationRequired)
        return error;

    SHELLEXECUTEINFOW elevated{};
    elevated.cbSize = sizeof elevated;
    elevated.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    elevated.lpVerb = L"runas";
    elevated.lpFile = arguments.installerPath.c_str();
    elevated.lpParameters = arguments.installerParameters.empty() ? nullptr : arguments.installerParameters.c_str();
    elevated.nShow = SW_SHOWNORMAL;
    if (!api.shellExecuteEx(&elevated))
        return LastErrorOr(ERROR_GEN_FAILURE);
    out.process.Reset(elevated.hProcess);
    return ERROR_SUCCESS;
}
