#include "engine/install/LibProxy.h"

#include <vector>

#include "platform/Handle.h"
#include "platform/InstallerTrust.h"
#include "platform/LastError.h"
#include "platform/ModulePath.h"
#include "engine/install/Versions.h"
#include "engine/install/LauncherFile.h"

using platform::LastErrorOr;
using platform::UniqueHandle;
using platform::WString;

bool CLibProxy::GetHostProductVersion(WString& out)
{
    WORD parts[4];
    if (!ReadHostProductVersion(parts))
        return false;
    out = platform::FormatW(L"%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    return true;
}

int CLibProxy::CompareVersions(WString current, WString candidate)
{
    return CompareVersionTexts(current, candidate);
}

namespace {

// The publisher an installer must have: the encoded subject name of the
// host executable's signer when the host carries a valid signature (one
// that would pass as an installer's); empty, and then any trusted installer
// may start, otherwise.
std::vector<BYTE> HostPublisher()
{
    std::vector<BYTE> publisher;
    const platform::LeafVisitor copySubject = [](PCCERT_CONTEXT leaf, void* context) {
        const CERT_NAME_BLOB& subject = leaf->pCertInfo->Subject;
        static_cast<std::vector<BYTE>*>(context)->assign(subject.pbData, subject.pbData + subject.cbData);
    };
    platform::CheckInstallerTrust(platform::ModuleFilePath().c_str(), nullptr, copySubject, &publisher);
    return publisher;
}

}  // namespace

DWORD CLibProxy::RunProxy(const WString& installerPath, const WString& installerParams, WString& outProxyPath,
                          DWORD& outPid)
{
    // The launcher is told the same publisher: it checks the installer again
    // once the host has gone.
    std::vector<BYTE> host = HostPublisher();
    CERT_NAME_BLOB name{static_cast<DWORD>(host.size()), host.data()};
    const CERT_NAME_BLOB* publisher = host.empty() ? nullptr : &name;
    const platform::InstallerTrust trust = platform::CheckInstallerTrust(installerPath.c_str(), publisher);
    if (!trust.Trusted())
        return trust.error;

    DWORD error = ERROR_SUCCESS;
    LauncherHold held;  // until the launcher has been started
    const WString proxyPath = ExtractProxy(publisher, error, held);
    if (proxyPath.empty())
        return error;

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
    outProxyPath = proxyPath;
    outPid = created.dwProcessId;
    return ERROR_SUCCESS;
}
