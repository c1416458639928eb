// The installer launcher: started by the library with the host's process id,
// the path of the host's Settings.xml, the installer and its parameters,
// with the publisher the installer must have in a file beside it. It waits
// for the host to end, starts the installer, and either leaves it to its own
// wizard or shows a small progress window until it ends. Its exit code is
// always 0; nothing it meets reaches the host.
#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <string>

#include "platform/ExportBarrier.h"
#include "platform/Handle.h"
#include "platform/Sync.h"
#include "launcher/CommandLine.h"
#include "launcher/HowToInstall.h"
#include "launcher/InstallerStart.h"
#include "launcher/PublisherHandOver.h"
#include "launcher/resource.h"

using platform::UniqueHandle;

namespace {

STARTUPINFOW g_startupInfo;  // lpTitle: the product name, the caption of every window
std::wstring g_settingsFilePath;
InstallerProcess g_installerProcess;

// The progress window and its two helper threads. The lock guards the
// window handle, the animation's run flag and the installer's end, which
// the window and the threads meet from different sides.
platform::CriticalSection g_animationLock;
HWND g_hLauncherDlg;
HWND g_hProgressBar;
bool g_animationRunning;
bool g_installerEnded;
UniqueHandle g_hAnimationThread;

// The caption of the launcher's windows; the system's default when the
// starter gave none.
const wchar_t* Caption()
{
    return g_startupInfo.lpTitle;
}

// The system's text for an error, without line breaks; the number when the
// system has no text for it (HRESULTs in hexadecimal).
std::wstring FormatSystemMessage(DWORD code)
{
    std::wstring text;
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer),
                       0, nullptr);
    platform::LocalMemory owner;
    owner.Reset(buffer);
    if (length && buffer) {
        text.assign(buffer, length);
    } else {
        wchar_t number[16];
        wsprintfW(number, code & 0x80000000u ? L"0x%08X" : L"%d", code);
        text = number;
    }
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
        text.erase(at, 2);
    return text;
}

DWORD WINAPI ProgressAnimationThreadProc(void*)
{
    platform::Guarded([] {
        for (;;) {
            Sleep(50);
            LRESULT position = SendMessageW(g_hProgressBar, PBM_GETPOS, 0, 0);
            if (position >= 100)
                position = 0;
            SendMessageW(g_hProgressBar, PBM_SETPOS, static_cast<WPARAM>(position + 1), 0);
            platform::ScopedLock hold(g_animationLock);
            if (!g_animationRunning)
                return;
        }
    });
    return 0;
}

DWORD WINAPI InstallerWaitThreadProc(void*)
{
    WaitForSingleObject(g_installerProcess.process.Get(), INFINITE);
    HWND window;
    {
        platform::ScopedLock hold(g_animationLock);
        g_installerEnded = true;
        window = g_hLauncherDlg;
    }
    // A window that is not up yet closes itself when it comes (WM_INITDIALOG).
    if (window)
        SendMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

INT_PTR CALLBACK LauncherDlgProc(HWND window, UINT message, WPARAM, LPARAM)
{
    return platform::Guarded(INT_PTR(FALSE), [&]() -> INT_PTR {
        switch (message) {
        case WM_INITDIALOG: {
            g_hProgressBar = GetDlgItem(window, IDC_LAUNCHER_PROGRESS);
            SendMessageW(g_hProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
            bool ended;
            {
                platform::ScopedLock hold(g_animationLock);
                g_hLauncherDlg = window;
                g_animationRunning = true;
                ended = g_installerEnded;
            }
            g_hAnimationThread.Reset(CreateThread(nullptr, 0, ProgressAnimationThreadProc, nullptr, 0, nullptr));
            if (ended)
                PostMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        }
        case WM_SHOWWINDOW:
            SetWindowTextW(window, Caption());
            SetForegroundWindow(window);
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            // The installer runs only now that its window is up, so that it
            // cannot end before the window exists to be closed.
            g_installerProcess.Resume();
            return TRUE;
        case WM_CLOSE: {
            {
                platform::ScopedLock hold(g_animationLock);
                g_animationRunning = false;
            }
            EndDialog(window, 0);
            return TRUE;
        }
        default:
            return FALSE;  // Esc does nothing: there is no IDCANCEL handler
        }
    });
}

// The silent installation: the progress window stays up until the installer
// ends (or the user closes it; the launcher still waits for the end).
void ShowProgressUntilInstallerEnds(HINSTANCE instance)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    UniqueHandle waitThread(CreateThread(nullptr, 0, InstallerWaitThreadProc, nullptr, 0, nullptr));
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LAUNCHER_PROGRESS), nullptr, LauncherDlgProc, 0);

    // Whatever became of the window (none may have come up: no display, no
    // memory), the installer must not stay suspended, and the animation
    // must stop.
    g_installerProcess.Resume();
    {
        platform::ScopedLock hold(g_animationLock);
        g_animationRunning = false;
    }

    if (waitThread)
        WaitForSingleObject(waitThread.Get(), INFINITE);
    else
        WaitForSingleObject(g_installerProcess.process.Get(), INFINITE);
    if (g_hAnimationThread)
        WaitForSingleObject(g_hAnimationThread.Get(), INFINITE);
    g_hAnimationThread.Reset();
}

void WaitForHost(const std::wstring& hostPidText)
{
    // A host that has ended already, or an id that is not a number, opens
    // nothing: then there is nothing to wait for.
    UniqueHandle host(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(StrToIntW(hostPidText.c_str()))));
    if (host)
        WaitForSingleObject(host.Get(), INFINITE);
}

void RunLauncher(HINSTANCE instance)
{
    GetStartupInfoW(&g_startupInfo);
    const LauncherArguments arguments = ParseLauncherCommandLine(GetCommandLineW());
    g_settingsFilePath = arguments.settingsPath;
    // Read at once, as the library left it for this launch; what it cannot
    // give is told once the host has gone, as a failed start is.
    PublisherHandOver publisher;
    DWORD error = ReadPublisherHandOver(publisher);

    WaitForHost(arguments.hostPidText);

    if (error == ERROR_SUCCESS)
        error = StartInstaller(arguments, publisher.Required(), g_installerProcess);
    if (error != ERROR_SUCCESS) {
        MessageBoxW(nullptr, FormatSystemMessage(error).c_str(), Caption(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (ReadHowToInstall2(g_settingsFilePath) != 0)
        g_installerProcess.Resume();  // the installer's own wizard; the launcher is done
    else
        ShowProgressUntilInstallerEnds(instance);
    // An installer that could not be resumed has been ended: the user hears
    // why, as for one that could not be started.
    if (g_installerProcess.resumeError != ERROR_SUCCESS)
        MessageBoxW(nullptr, FormatSystemMessage(g_installerProcess.resumeError).c_str(), Caption(),
                    MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const HRESULT com = CoInitialize(nullptr);
    platform::Guarded([instance] { RunLauncher(instance); });
    // Whatever went wrong above, a created installer is not left suspended.
    g_installerProcess.Resume();
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
