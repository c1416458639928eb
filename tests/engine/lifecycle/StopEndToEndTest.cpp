// Update_Close end to end, with the library's own dialogs up: one case for
// each kind of work the stop meets. Every case returns within its bound
// (the figures are printed at the end), leaves no thread of the library
// running and no timer armed, and leaves in Settings.xml what the work
// recorded of the outcome the stop gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

#include "tests/engine/check/CheckFixture.h"
#include "dialogs/DownloadProgressDialog.h"
#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"
#include "engine/install/Installation.h"
#include "engine/lifecycle/StopRoutine.h"
#include "resources/resource_ids.h"

namespace {

// The stop's waits for the workers, the schedule's stops, and slack for a
// loaded machine; with nothing to wait for, a stop is quick.
const DWORD kStopBoundMs = kStopWaitMs + 1500;
const DWORD kIdleStopBoundMs = 500;

std::vector<std::pair<std::string, DWORD>> g_figures;

HWND UpWindow(HWND window)
{
    return window && IsWindowVisible(window) ? window : nullptr;
}

class StopEndToEnd : public CheckFixture {
protected:
    static void TearDownTestSuite()
    {
        for (const auto& figure : g_figures)
            std::printf("Update_Close with %s: %lu ms\n", figure.first.c_str(), figure.second);
    }

    void SetUp() override
    {
        CheckFixture::SetUp();
        // The library asks in its own dialogs.
        Set_OnUserChoice(nullptr, nullptr);
        m_proxyPidBefore = g_proxyPid.load();
    }
    void TearDown() override
    {
        Update_Close();
        CheckFixture::TearDown();
    }

    // Update_Close, timed and recorded as `name`; then nothing of the
    // library runs and no timer is armed.
    void CloseWithin(const std::string& name, DWORD bound)
    {
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(S_OK, Update_Close());
        const DWORD took = static_cast<DWORD>(GetTickCount64() - start);
        g_figures.emplace_back(name, took);
        EXPECT_LT(took, bound);
        EXPECT_TRUE(platform::RunningWorkers().empty())
            << platform::RunningWorkers().size() << " threads of the library still run";
        EXPECT_FALSE(g_updateTimer.Armed()) << "a timer is left armed";
        EXPECT_EQ(0, closeCalls.load()) << "the host was told to exit";
        EXPECT_EQ(m_proxyPidBefore, g_proxyPid.load()) << "an installer launcher was started";
    }

    // What Settings.xml holds after the close, read back into the settings.
    SettingsFields Saved()
    {
        g_settings.Modify([](SettingsFields& f) {
            f.isRunInstall = false;
            f.manualCheckLater = false;
            f.timerUpdate = -100;
        });
        g_settings.Load();
        return g_settings.Snapshot();
    }

    // A manual check's new-version dialog, once it is up.
    HWND ManualCheckInItsDialog()
    {
        Update_CheckManual();
        HWND dialog = nullptr;
        testenv::WaitUntil([&] { return (dialog = UpWindow(g_pNewVersionDlg.Window())) != nullptr; });
        return dialog;
    }

private:
    DWORD m_proxyPidBefore = 0;
};

}  // namespace

TEST_F(StopEndToEnd, NothingRunning)
{
    CloseWithin("nothing running", kIdleStopBoundMs);
}

TEST_F(StopEndToEnd, CloseTwice)
{
    CloseWithin("nothing running, first close", kIdleStopBoundMs);
    CloseWithin("nothing running, second close", kIdleStopBoundMs);
}

// The scheduled check waits in the silent-update dialog: it is answered
// with "install on next launch", so the next launch installs.
TEST_F(StopEndToEnd, ScheduledCheckInTheSilentDialog)
{
    Release release;
    release.currentVersion = "2.5";
    Publish(release);
    g_settings.Modify([](SettingsFields& f) {
        f.m_installedVersion = L"2.1";  // the major version did not rise: the silent road
        f.isShowNewVersionDlg = true;
        f.timerUpdate = CHECK_DAILY;
    });
    StartScheduledCheck();
    HWND dialog = nullptr;
    ASSERT_TRUE(testenv::WaitUntil([&] { return (dialog = UpWindow(g_pSilentUpdateDlg.Window())) != nullptr; },
                                   30000));

    CloseWithin("a scheduled check in the silent-update dialog", kStopBoundMs);
    EXPECT_FALSE(IsWindow(dialog));
    const SettingsFields saved = Saved();
    EXPECT_TRUE(saved.isRunInstall);
    EXPECT_TRUE(testenv::FileExists(saved.installFilePath));
}

// A manual check waits in the new-version dialog: it acts on "remind me
// later", which sets the reminder and stops the schedule.
TEST_F(StopEndToEnd, ManualCheckInTheNewVersionDialog)
{
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_WEEKLY));
    ArmUntouchedTimer();
    const HWND dialog = ManualCheckInItsDialog();
    ASSERT_NE(nullptr, dialog);

    CloseWithin("a manual check in the new-version dialog", kStopBoundMs);
    EXPECT_FALSE(IsWindow(dialog));
    const SettingsFields saved = Saved();
    EXPECT_TRUE(saved.manualCheckLater);
    EXPECT_FALSE(saved.isRunInstall);
    EXPECT_EQ(CHECK_WEEKLY, saved.timerUpdate);
}

// The scheduled check waits in the new-version dialog: "remind me later"
// turns the frequency No into Daily and stamps the next check a day ahead;
// the timer it would arm again is not left armed.
TEST_F(StopEndToEnd, ScheduledCheckInTheNewVersionDialog)
{
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_NO));
    StartScheduledCheck();
    HWND dialog = nullptr;
    ASSERT_TRUE(testenv::WaitUntil([&] { return (dialog = UpWindow(g_pNewVersionDlg.Window())) != nullptr; }));

    CloseWithin("a scheduled check in the new-version dialog", kStopBoundMs);
    EXPECT_FALSE(IsWindow(dialog));
    const SettingsFields saved = Saved();
    EXPECT_EQ(CHECK_DAILY, saved.timerUpdate);
    ULONGLONG now = 0;
    ASSERT_TRUE(ToTicks(kCheckNow, now));
    ULONGLONG next = 0;
    ASSERT_TRUE(ToTicks(saved.m_timerUpdateVal, next)) << TimeText(saved.m_timerUpdateVal);
    EXPECT_EQ(now + kTicksPerDay, next) << TimeText(saved.m_timerUpdateVal);
    EXPECT_FALSE(saved.manualCheckLater);
    EXPECT_FALSE(saved.isRunInstall);
}

// "Update now" downloads with the progress dialog; the stop breaks the
// download off, its own thread closes the dialog, and the check installs
// nothing.
TEST_F(StopEndToEnd, DownloadWithItsProgressDialog)
{
    Release release;
    release.downloadLink = testenv::ToUtf8(
        HttpUrl(L"/b/trickle_ms=20;trickle_bytes=2000" + Serve(L"stop-e2e-setup.exe", PatternBytes(400000, 3))));
    Publish(release);
    const HWND dialog = ManualCheckInItsDialog();
    ASSERT_NE(nullptr, dialog);
    const auto before = g_lastDownload.Get();
    SendMessageW(GetDlgItem(dialog, IDC_UPDATE_NOW), BM_CLICK, 0, 0);
    HWND progress = nullptr;
    ASSERT_TRUE(testenv::WaitUntil([&] { return (progress = UpWindow(g_downloadProgressDlg.Handle())) != nullptr; }));
    std::shared_ptr<DownloadRecord> download;
    ASSERT_TRUE(testenv::WaitUntil([&] {
        download = g_lastDownload.Get();
        return download && download != before && !download->FilePath().empty();
    }));
    ASSERT_NE(std::wstring::npos, download->FilePath().find(L"stop-e2e-setup")) << "another download";

    CloseWithin("a download with its progress dialog", kStopBoundMs);

    EXPECT_FALSE(IsWindow(progress)) << "the progress dialog is still there";
    EXPECT_EQ(DownloadRecord::Outcome::Cancelled, download->Result());
    EXPECT_EQ(1, g_downloadIncomplete.load());
    EXPECT_TRUE(Completions().empty());
    EXPECT_TRUE(Errors().empty()) << "the aborted download was reported";
    const SettingsFields saved = Saved();
    EXPECT_FALSE(saved.isRunInstall);
}

// A dialog of another program that bears the product name as its caption,
// as the library's silent-update dialog does: the stop sends it nothing.
TEST_F(StopEndToEnd, AForeignDialogWithTheProductNameReceivesNothing)
{
    const std::wstring caption = L"Foreign Product " + std::to_wstring(GetCurrentProcessId());
    g_settings.Set(&SettingsFields::ProductName, caption);
    const std::wstring readyName = L"VantrelForeignDialogReady" + std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    ASSERT_NE(nullptr, ready);
    std::wstring line = L"\"" + testenv::Env(L"VT_BIN_DIR") + L"\\foreign_dialog.exe\" \"" + caption + L"\" " + readyName;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 10000));
    CloseHandle(ready);
    const HWND foreign = FindWindowW(L"#32770", caption.c_str());
    ASSERT_NE(nullptr, foreign) << "a search by caption would not find it";

    CloseWithin("a foreign dialog captioned with the product name", kStopBoundMs);
    PostMessageW(foreign, WM_CLOSE, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 10000));
    DWORD received = 99;
    GetExitCodeProcess(process.hProcess, &received);
    CloseHandle(process.hProcess);
    EXPECT_EQ(0u, received) << "1: a command, 2: a close request, 4: not closed";
}
