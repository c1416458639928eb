// What the installation and launcher tests share: the signed installers made
// at test time, the marker the fake installer leaves, processes the test
// starts and ends, scratch folders, and short polling waits.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

namespace testenv {

// HARNESS/installers/NAME.exe, made by tests/pki/sign-installers.sh: signed
// (publisher A), publisher-b (trusted, another publisher), unsigned,
// tampered, untrusted (root not trusted), noeku (no code-signing purpose),
// and host-a (the fake host signed by publisher A).
std::wstring InstallerFixture(const wchar_t* name);

// The encoded subject name of the test PKI's certificate NAME.pem (codesign
// for publisher A, codesign-b for B), read from the certificate itself: the
// publisher the library hands the launcher for a host signed with it.
std::string PublisherName(const wchar_t* certificate);

// The program NAME in the build's bin folder (beside this test).
std::wstring BinFile(const wchar_t* name);

// The temporary folder, with its trailing backslash.
std::wstring TempFolder();

void CopyFileOrFail(const std::wstring& from, const std::wstring& to);

// A new folder under the temporary folder, removed with its files at the
// end. `label` may hold blanks, to give paths with blanks.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& label);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// A directory link at `link` that leads to `target`, and its removal. Wine
// creates no NT links (CreateSymbolicLinkW does nothing there) but shows a
// symbolic link of the file system as a folder with
// FILE_ATTRIBUTE_REPARSE_POINT, so the link is made with the system's own
// ln. True once the link is there.
bool MakeDirectoryLink(const std::wstring& link, const std::wstring& target);
void RemoveDirectoryLink(const std::wstring& link);

// Polls `done` every 20 ms for up to `milliseconds`; true when it held.
bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds = 10000);

// How often `thread` is suspended now (0: it runs); -1 when it cannot be
// asked. Looked at by suspending it once more and resuming it at once.
int SuspendCount(HANDLE thread);

// The first thread of the first process that `parent` started, opened to
// suspend and resume it; null when there is none.
HANDLE OpenFirstThreadOfChild(DWORD parent);

// A manual-reset event with a name of its own.
class NamedEvent {
public:
    NamedEvent();
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    const std::wstring& Name() const { return m_name; }
    HANDLE Handle() const { return m_event; }
    void Set() { SetEvent(m_event); }

private:
    std::wstring m_name;
    HANDLE m_event;
};

// An environment variable of this process for the scope's lifetime; child
// processes (and theirs) inherit it.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const std::wstring& value);
    // Removes the variable for the scope's lifetime.
    explicit ScopedEnv(const wchar_t* name);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::wstring m_name;
    bool m_hadValue = false;
    std::wstring m_oldValue;
};

// A process this test started; ended by its handle at the end when it
// still runs.
class ChildProcess {
public:
    // `application` may be empty (then the command line names the program);
    // `title` becomes STARTUPINFO.lpTitle when not empty.
    ChildProcess(const std::wstring& application, const std::wstring& commandLine,
                 const std::wstring& title = std::wstring());
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_process != nullptr; }
    DWORD Id() const { return m_id; }
    HANDLE Handle() const { return m_process; }
    bool Running() const;
    bool WaitForExit(DWORD milliseconds = 10000) const;
    DWORD ExitCode() const;
    // When the process ended, as a FILETIME count (UTC).
    ULONGLONG ExitTime() const;

private:
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

// Waits for a process that this test did not start itself (a launcher).
bool WaitForProcessExit(DWORD pid, DWORD milliseconds = 10000);

// Key=value lines of a file that some process wrote in one piece, ending in
// "end". Repeated keys keep every value, in order.
struct KeyValueFile {
    bool complete = false;
    std::multimap<std::string, std::string> values;

    std::string Get(const std::string& key) const;
    std::vector<std::string> All(const std::string& key) const;
};
KeyValueFile ReadKeyValueFile(const std::wstring& path);

// The fake installer's marker file for the program named `exeName`.
std::wstring MarkerFile(const std::wstring& markerFolder, const std::wstring& exeName);

// Environment for the fake installers started below this scope: their
// marker folder and the event that ends them.
class FakeInstallerEnv {
public:
    FakeInstallerEnv(const std::wstring& markerFolder, const std::wstring& holdEvent);

private:
    ScopedEnv m_marker;
    ScopedEnv m_event;
};

// The fake host (bin/fake_host.exe) and its Settings.xml.
std::wstring FakeHostSettingsPath();
void WriteFakeHostSettings(const std::string& children);

// A window's caption, or "" for none.
std::wstring WindowCaption(HWND window);
// The text of a message box (its static control).
std::wstring MessageBoxText(HWND box);

// The system's text for an error, as the launcher shows it (no line breaks).
std::wstring SystemErrorText(DWORD code);
// The text the launcher shows for a failure: the system's, or the number
// (HRESULTs in hexadecimal) where the system has none.
std::wstring LauncherErrorText(DWORD code);

// UTF-8 of a wide text, for comparing with marker values.
std::string Narrow(const std::wstring& text);

}  // namespace testenv
