#include "tests/support/InstallerFixtures.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <wincrypt.h>

#include "tests/support/TestEnv.h"

namespace testenv {

namespace {

std::wstring ParentFolder(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                RemoveFile(path);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// The file system's own path of a Windows path (Wine only); empty when
// there is none.
std::string UnixPath(const std::wstring& path)
{
    using ToUnix = char*(CDECL*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* converted = toUnix ? toUnix(path.c_str()) : nullptr;
    const std::string out = converted ? converted : "";
    if (converted)
        HeapFree(GetProcessHeap(), 0, converted);
    return out;
}

// Starts a program of the file system (Wine runs it as it is); its process
// cannot be waited for, so callers poll for its effect.
bool StartUnixProgram(const std::wstring& program, const std::wstring& commandLine)
{
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &created))
        return false;
    if (created.hThread)
        CloseHandle(created.hThread);
    if (created.hProcess)
        CloseHandle(created.hProcess);
    return true;
}

}  // namespace

bool MakeDirectoryLink(const std::wstring& link, const std::wstring& target)
{
    const std::string unixLink = UnixPath(link);
    const std::string unixTarget = UnixPath(target);
    if (unixLink.empty() || unixTarget.empty())
        return false;
    if (!StartUnixProgram(L"Z:\\bin\\ln", L"ln -s \"" + FromUtf8(unixTarget) + L"\" \"" + FromUtf8(unixLink) + L"\""))
        return false;
    return WaitUntil([&] {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    });
}

void RemoveDirectoryLink(const std::wstring& link)
{
    const std::string unixLink = UnixPath(link);
    if (unixLink.empty() || !StartUnixProgram(L"Z:\\bin\\rm", L"rm -f \"" + FromUtf8(unixLink) + L"\""))
        return;
    WaitUntil([&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

std::wstring InstallerFixture(const wchar_t* name)
{
    // The harness keeps the PKI in HARNESS/pki and the installers beside it.
    return ParentFolder(Env(L"VT_PKI_DIR")) + L"\\installers\\" + name + L".exe";
}

std::string PublisherName(const wchar_t* certificate)
{
    const std::string pem = ReadBytes(Env(L"VT_PKI_DIR") + L"\\" + certificate + L".pem");
    DWORD size = 0;
    std::string der;
    if (CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                             nullptr, nullptr)) {
        der.resize(size);
        CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                             reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
    }
    PCCERT_CONTEXT parsed = CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
    EXPECT_NE(nullptr, parsed) << "no certificate in " << Narrow(certificate) << ".pem";
    if (!parsed)
        return std::string();
    const CERT_NAME_BLOB& subject = parsed->pCertInfo->Subject;
    std::string name(reinterpret_cast<const char*>(subject.pbData), subject.cbData);
    CertFreeCertificateContext(parsed);
    return name;
}

std::wstring BinFile(const wchar_t* name)
{
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    return ParentFolder(module) + L"\\" + name;
}

std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

void CopyFileOrFail(const std::wstring& from, const std::wstring& to)
{
    SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE))
        << Narrow(from) << " -> " << Narrow(to) << ": " << GetLastError();
}

ScratchFolder::ScratchFolder(const std::wstring& label)
{
    static LONG sequence;
    m_path = TempFolder() + label + L" " + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(InterlockedIncrement(&sequence));
    RemoveTree(m_path);
    CreateDirectoryW(m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(m_path);
}

int SuspendCount(HANDLE thread)
{
    const DWORD before = SuspendThread(thread);
    if (before == static_cast<DWORD>(-1))
        return -1;
    ResumeThread(thread);
    return static_cast<int>(before);
}

HANDLE OpenFirstThreadOfChild(DWORD parent)
{
    DWORD child = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    PROCESSENTRY32W process{};
    process.dwSize = sizeof process;
    for (BOOL more = Process32FirstW(snapshot, &process); more && !child; more = Process32NextW(snapshot, &process)) {
        if (process.th32ParentProcessID == parent)
            child = process.th32ProcessID;
    }
    HANDLE opened = nullptr;
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = child && Thread32First(snapshot, &thread); more && !opened;
         more = Thread32Next(snapshot, &thread)) {
        if (thread.th32OwnerProcessID == child)
            opened = OpenThread(THREAD_SUSPEND_RESUME | SYNCHRONIZE, FALSE, thread.th32ThreadID);
    }
    CloseHandle(snapshot);
    return opened;
}

bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (done())
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(20);
    }
}

NamedEvent::NamedEvent()
{
    static LONG sequence;
    m_name = L"VantrelTestEvent-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(InterlockedIncrement(&sequence));
    m_event = CreateEventW(nullptr, TRUE, FALSE, m_name.c_str());
}

NamedEvent::~NamedEvent()
{
    if (m_event) {
        SetEvent(m_event);  // nothing waits on a test that is over
        CloseHandle(m_event);
    }
}

ScopedEnv::ScopedEnv(const wchar_t* name, const std::wstring& value) : m_name(name)
{
    m_oldValue = Env(name);
    m_hadValue = GetEnvironmentVariableW(name, nullptr, 0) > 0;
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnv::ScopedEnv(const wchar_t* name) : m_name(name)
{
    m_oldValue = Env(name);
    m_hadValue = GetEnvironmentVariableW(name, nullptr, 0) > 0;
    SetEnvironmentVariableW(name, nullptr);
}

ScopedEnv::~ScopedEnv()
{
    SetEnvironmentVariableW(m_name.c_str(), m_hadValue ? m_oldValue.c_str() : nullptr);
}

ChildProcess::ChildProcess(const std::wstring& application, const std::wstring& commandLine,
                           const std::wstring& title)
{
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    std::vector<wchar_t> caption(title.begin(), title.end());
    caption.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!title.empty())
        startup.lpTitle = caption.data();
    PROCESS_INFORMATION created{};
    if (CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &created)) {
        CloseHandle(created.hThread);
        m_process = created.hProcess;
        m_id = created.dwProcessId;
    }
}

ChildProcess::~ChildProcess()
{
    if (!m_process)
        return;
    if (Running()) {
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 5000);
    }
    CloseHandle(m_process);
}

bool ChildProcess::Running() const
{
    return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::WaitForExit(DWORD milliseconds) const
{
    return m_process && WaitForSingleObject(m_process, milliseconds) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(m_process, &code);
    return code;
}

ULONGLONG ChildProcess::ExitTime() const
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(m_process, &created, &exited, &kernel, &user))
        return 0;
    ULARGE_INTEGER value;
    value.LowPart = exited.dwLowDateTime;
    value.HighPart = exited.dwHighDateTime;
    return value.QuadPart;
}

bool WaitForProcessExit(DWORD pid, DWORD milliseconds)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return true;  // gone already
    const bool ended = WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::string KeyValueFile::Get(const std::string& key) const
{
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

std::vector<std::string> KeyValueFile::All(const std::string& key) const
{
    std::vector<std::string> out;
    const auto range = values.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
    return out;
}

KeyValueFile ReadKeyValueFile(const std::wstring& path)
{
    KeyValueFile file;
    bool exists = false;
    const std::string text = ReadBytes(path, &exists);
    if (!exists)
        return file;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line == "end") {
            file.complete = true;
            break;
        }
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            file.values.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
    return file;
}

std::wstring MarkerFile(const std::wstring& markerFolder, const std::wstring& exeName)
{
    return markerFolder + L"\\" + exeName + L".txt";
}

FakeInstallerEnv::FakeInstallerEnv(const std::wstring& markerFolder, const std::wstring& holdEvent)
    : m_marker(L"VT_FAKE_MARKER_DIR", markerFolder), m_event(L"VT_FAKE_HOLD_EVENT", holdEvent)
{
}

std::wstring FakeHostSettingsPath()
{
    wchar_t common[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common);
    const std::wstring folder = std::wstring(common) + L"\\Vantrel\\fake_host.exe";
    CreateDirectoryW((std::wstring(common) + L"\\Vantrel").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\Settings.xml";
}

void WriteFakeHostSettings(const std::string& children)
{
    WriteXmlDocument(FakeHostSettingsPath(), "Settings", children);
}

std::wstring WindowCaption(HWND window)
{
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring MessageBoxText(HWND box)
{
    wchar_t text[2048] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 2048);
    return text;
}

std::wstring SystemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer),
                       0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        LocalFree(buffer);
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
        text.erase(at, 2);
    return text;
}

std::wstring LauncherErrorText(DWORD code)
{
    const std::wstring text = SystemErrorText(code);
    if (!text.empty())
        return text;
    wchar_t number[16];
    wsprintfW(number, code & 0x80000000u ? L"0x%08X" : L"%d", code);
    return number;
}

std::string Narrow(const std::wstring& text)
{
    return ToUtf8(text);
}

}  // namespace testenv
