// The installer launcher as its own process: it waits for the host, starts
// the installer, and shows its progress window for a silent installation.
// The fake installer (tests/tools/fake_installer.c) leaves a marker saying
// when it started and with which command line; a CBT hook
// (tests/tools/hold_dialog_hook.c) holds the launcher at the creation of its
// window to see what runs before it.
#include <gtest/gtest.h>

#include "platform/Handle.h"
#include "tests/launcher/LauncherFixture.h"

#include <wintrust.h>

using namespace testenv;

TEST_F(LauncherTest, WizardRoadStartsTheInstallerAfterTheHostEndedAndLeavesItRunning)
{
    // With "1" the launcher does not stay for the installer: it exits while the installer is still
    // held by releaseInstaller. The tests further down that write "1" rely on this too.
    WriteHowToInstall2("1");
    FakeInstallerEnv env(folder.Path(), releaseInstaller.Name());
    NamedEvent endHost;
    ChildProcess host(BinFile(L"fake_host.exe"), L"fake_host.exe wait \"" + folder.File(L"host.txt") + L"\" " + endHost.Name());
    ASSERT_TRUE(host.Started());
    auto launcher = StartLauncher(std::to_wstring(host.Id()), L"/S /D=x");

    // The installer must stay away for these 300 ms while endHost is unset. The comparison of the
    // start time with the host's exit time below then checks the order itself, not just the delay.
    EXPECT_FALSE(MarkerWritten(300)) << "the installer started while the host still ran";
    endHost.Set();
    ASSERT_TRUE(host.WaitForExit());
    ASSERT_TRUE(MarkerWritten());
    const KeyValueFile m = ReadKeyValueFile(marker);
    EXPECT_EQ(Narrow(L"\"" + installer + L"\" /S /D=x"), m.Get("command"));
    EXPECT_GE(std::stoull(m.Get("started")), host.ExitTime());

    // The launcher is done while the installer runs on.
    EXPECT_TRUE(launcher->WaitForExit());
    EXPECT_EQ(0u, launcher->ExitCode());
    // A wait of 0 only polls the process. It has to come before releaseInstaller is set, since
    // afterwards the installer may end at any moment.
    EXPECT_FALSE(WaitForProcessExit(static_cast<DWORD>(std::stoul(m.Get("pid"))), 0));
    releaseInstaller.Set();
}

namespace {

struct SettingsCase {
    const char* name;
    const char* content;  // nullptr: no Settings.xml at all
    bool locked;          // held open without sharing while the launcher runs
};

// Each case must lead to the progress window: an explicit 0, and every state of the settings from
// which no value can be had.
class ProgressRoad : public LauncherTest, public ::testing::WithParamInterface<SettingsCase> {};

}  // namespace

TEST_P(ProgressRoad, ShowsTheTopmostProgressWindowUntilTheInstallerEnds)
{
    const SettingsCase& c = GetParam();
    if (c.content)
        WriteBytes(settings, c.content);
    // Share mode 0 makes any other open of the file fail for as long as this handle is open, so it
    // is taken before the launcher starts and closed only after the launcher has ended.
    HANDLE lock = c.locked ? CreateFileW(settings.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                           : INVALID_HANDLE_VALUE;
    FakeInstallerEnv env(folder.Path(), releaseInstaller.Name());
    auto launcher = StartLauncher(L"0");  // no host to wait for

    // The window is made by another process, so the test polls for it and keeps the handle. The
    // same handle later shows that this very window lasted until the installer ended.
    ASSERT_TRUE(WaitUntil([&] { return ProgressWindow() != nullptr; }));
    const HWND window = ProgressWindow();
    EXPECT_EQ(caption, WindowCaption(window));
    // The caption comes a moment before the window is put on top.
    EXPECT_TRUE(WaitUntil([&] { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }, 2000));
    // Once the marker is there the installer is known to be running, so the 200 ms check that
    // follows tests the wait for it and not a slow start.
    ASSERT_TRUE(MarkerWritten());

    EXPECT_FALSE(launcher->WaitForExit(200)) << "the launcher left while the installer ran";
    EXPECT_TRUE(IsWindow(window));
    releaseInstaller.Set();
    EXPECT_TRUE(launcher->WaitForExit());
    EXPECT_EQ(0u, launcher->ExitCode());
    EXPECT_FALSE(IsWindow(window));
    if (lock != INVALID_HANDLE_VALUE)
        CloseHandle(lock);
}

// "Malformed" and "Unreadable" both contain a 1, which would choose the road without a progress
// window if it were used. The window appearing in these cases therefore shows that the launcher
// fell back to the behaviour of 0.
INSTANTIATE_TEST_SUITE_P(
    HowToInstall2, ProgressRoad,
    ::testing::Values(
        SettingsCase{"Zero", "<?xml version='1.0' encoding='utf-8'?><Settings><HowToInstall2>0</HowToInstall2></Settings>",
                     false},
        SettingsCase{"Missing", "<?xml version='1.0' encoding='utf-8'?><Settings><isRunInstall>0</isRunInstall></Settings>",
                     false},
        SettingsCase{"Malformed", "<?xml version='1.0' encoding='utf-8'?><Settings><HowToInstall2>1</How", false},
        SettingsCase{"Unreadable", "<?xml version='1.0' encoding='utf-8'?><Settings><HowToInstall2>1</HowToInstall2></Settings>",
                     true},
        SettingsCase{"NoFile", nullptr, false}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST_F(LauncherTest, TheInstallerIsResumedOnlyOnceItsWindowIsThere)
{
    WriteHowToInstall2("0");
    FakeInstallerEnv env(folder.Path(), releaseInstaller.Name());
    // The hook holds the launcher inside the creation of its window.
    NamedEvent letTheWindowCome;
    NamedEvent held;
    // A child gets its environment when it is created, so both event names must be set before
    // StartLauncher.
    ScopedEnv holdUntil(L"VT_HOLD_DIALOG_EVENT", letTheWindowCome.Name());
    ScopedEnv tellWhenHeld(L"VT_HOLD_DIALOG_HELD", held.Name());
    HMODULE hookModule = LoadLibraryW(BinFile(L"hold_dialog_hook.dll").c_str());
    ASSERT_NE(nullptr, hookModule);
    auto hookProc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hookModule, "HoldDialogCbtHook")));
    ASSERT_NE(nullptr, hookProc);
    // Thread id 0 hooks the threads of other processes on the desktop as well, which is why the
    // procedure has to live in a DLL. The hook is set before the launcher starts, or the creation
    // of the window could be missed.
    HHOOK hook = SetWindowsHookExW(WH_CBT, hookProc, hookModule, 0);
    ASSERT_NE(nullptr, hook);

    auto launcher = StartLauncher(L"0");
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held.Handle(), 10000)) << "the launcher was not held";
    // The installer exists by now, still suspended as it was created.
    platform::UniqueHandle installerThread(OpenFirstThreadOfChild(launcher->Id()));
    ASSERT_TRUE(installerThread.Valid()) << "no installer process";
    // A count of 1 is what a process created suspended has before anyone resumes it; 0 would mean
    // that its thread was already running.
    EXPECT_EQ(1, SuspendCount(installerThread.Get())) << "the installer ran before its window was there";
    EXPECT_FALSE(FileExists(marker));
    letTheWindowCome.Set();
    EXPECT_TRUE(WaitUntil([&] { return ProgressWindow() != nullptr; }));
    EXPECT_TRUE(MarkerWritten());
    // The hook goes before the library, because its procedure is code inside that module.
    UnhookWindowsHookEx(hook);
    FreeLibrary(hookModule);
    releaseInstaller.Set();
    EXPECT_TRUE(launcher->WaitForExit());
}

TEST_F(LauncherTest, ClosingTheProgressWindowStillWaitsForTheInstaller)
{
    WriteHowToInstall2("0");
    FakeInstallerEnv env(folder.Path(), releaseInstaller.Name());
    auto launcher = StartLauncher(L"0");
    ASSERT_TRUE(WaitUntil([&] { return ProgressWindow() != nullptr; }));
    ASSERT_TRUE(MarkerWritten());
    // A posted close returns at once, so the next line polls until the window has gone. Only then
    // does the 200 ms check say anything about a launcher without its window.
    PostMessageW(ProgressWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return ProgressWindow() == nullptr; }));
    EXPECT_FALSE(launcher->WaitForExit(200));
    releaseInstaller.Set();
    EXPECT_TRUE(launcher->WaitForExit());
    EXPECT_EQ(0u, launcher->ExitCode());
}

TEST_F(LauncherTest, AHostThatIsNotRunningIsNotWaitedFor)
{
    WriteHowToInstall2("1");
    DWORD endedPid = 0;
    {
        // This process is run to its end only to obtain the id of a process that has ended. It
        // starts before FakeInstallerEnv is set up for the launcher's installer.
        ChildProcess ended(BinFile(L"fake_installer.exe"), L"fake_installer.exe");
        ASSERT_TRUE(ended.WaitForExit());
        endedPid = ended.Id();
    }
    FakeInstallerEnv env(folder.Path(), releaseInstaller.Name());
    // An ended process, text that is no number, and 0 must all start the installer without a host
    // to wait for.
    for (const std::wstring& pid : {std::to_wstring(endedPid), std::wstring(L"abc"), std::wstring(L"0")}) {
        // A marker left by the previous turn would satisfy MarkerWritten even if this launcher
        // started nothing.
        RemoveFile(marker);
        auto launcher = StartLauncher(pid);
        EXPECT_TRUE(MarkerWritten(5000)) << Narrow(pid);
        EXPECT_TRUE(launcher->WaitForExit()) << Narrow(pid);
    }
    releaseInstaller.Set();
}

TEST_F(LauncherTest, AMissingInstallerShowsTheSystemsTextAndExits)
{
    WriteHowToInstall2("0");
    // The path is changed before StartLauncher, so that the launcher is given a file that does not
    // exist.
    installer = folder.File(L"no such setup.exe");
    auto launcher = StartLauncher(L"0");
    HWND box = nullptr;
    // "#32770" is the system's window class for dialogs, message boxes included; the caption picks
    // out the launcher's.
    ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowW(L"#32770", caption.c_str())) != nullptr; }));
    EXPECT_EQ(SystemErrorText(ERROR_FILE_NOT_FOUND), MessageBoxText(box));
    EXPECT_FALSE(launcher->WaitForExit(100));
    // This is the command the box's OK button sends. The exit code is 0 even though no installer
    // was started.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(launcher->WaitForExit());
    EXPECT_EQ(0u, launcher->ExitCode());
}

namespace {

struct HandOverCase {
    const char* name;
    const wchar_t* publisher;  // the certificate whose subject it names; nullptr: see `state`
    enum { Named, Missing, Unreadable } state;
    // For a failing case this is also the code whose text the message box must show.
    DWORD error;  // 0: the installer runs
};

class PublisherHandOverRoad : public LauncherTest, public ::testing::WithParamInterface<HandOverCase> {};

}  // namespace

// The installer is signed by publisher A. Told to expect A it runs; told to
// expect B, or unable to read what to expect, the launcher starts nothing
// and says why.
TEST_P(PublisherHandOverRoad, StartsOnlyTheInstallerOfTheNamedPublisher)
{
    const HandOverCase& c = GetParam();
    WriteHowToInstall2("1");
    if (c.state == HandOverCase::Named)
        WriteBytes(handOver, PublisherName(c.publisher));
    if (c.state == HandOverCase::Missing)
        RemoveFile(handOver);
    // OPEN_EXISTING needs a hand-over file to be there already; this case writes none itself. The
    // handle lives to the end of the test, so the file stays locked during the launcher's whole
    // run.
    platform::UniqueHandle lock(c.state == HandOverCase::Unreadable
                                    ? CreateFileW(handOver.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                    : nullptr);
    if (c.state == HandOverCase::Unreadable) {
        ASSERT_TRUE(lock) << "the hand-over could not be held";
    }
    FakeInstallerEnv env(folder.Path(), releaseInstaller.Name());
    auto launcher = StartLauncher(L"0");

    if (c.error == ERROR_SUCCESS) {
        EXPECT_TRUE(MarkerWritten());
        // The launcher must leave before releaseInstaller is set, as it does not wait for the
        // installer on this road.
        EXPECT_TRUE(launcher->WaitForExit());
        releaseInstaller.Set();
        return;
    }
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowW(L"#32770", caption.c_str())) != nullptr; }));
    EXPECT_EQ(LauncherErrorText(c.error), MessageBoxText(box));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(launcher->WaitForExit());
    // No waiting time is needed here: the launcher has exited, so it can no longer start anything.
    EXPECT_FALSE(MarkerWritten(0)) << "the installer ran";
}

// "AnotherPublisher" names codesign-b while the installer is signed by the other certificate, so
// the names differ. "Unreadable" gives a sharing violation because the test holds the file with
// share mode 0. The cast is needed because the trust error is a negative signed value, which
// braces refuse to narrow to a DWORD.
INSTANTIATE_TEST_SUITE_P(
    HandOvers, PublisherHandOverRoad,
    ::testing::Values(
        HandOverCase{"SamePublisher", L"codesign", HandOverCase::Named, ERROR_SUCCESS},
        HandOverCase{"AnotherPublisher", L"codesign-b", HandOverCase::Named,
                     static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED)},
        HandOverCase{"Missing", nullptr, HandOverCase::Missing, ERROR_FILE_NOT_FOUND},
        HandOverCase{"Unreadable", nullptr, HandOverCase::Unreadable, ERROR_SHARING_VIOLATION}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });
