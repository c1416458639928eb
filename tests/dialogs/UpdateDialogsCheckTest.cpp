// The update dialogs on the check road: a manual check asks in the
// new-version dialog and acts on the button pressed; the scheduled check's
// silent road asks in the silent-update dialog; Update_Close ends either
// within its bound, and the check records the outcome the stop gave it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <windows.h>

#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"
#include "engine/settings/LibSettings.h"
#include "include/VantrelUpdate.h"
#include "platform/WorkerThread.h"
#include "resources/resource_ids.h"
#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"

namespace {

const DWORD kBound = 20000;

using testenv::HttpUrl;
using testenv::WriteServedFile;

// Polls `done` (pumping this thread's messages) within the bound.
bool WaitFor(const std::function<bool()>& done, DWORD bound = kBound)
{
    const ULONGLONG limit = GetTickCount64() + bound;
    while (!done()) {
        if (GetTickCount64() > limit)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return true;
}

HWND UpWindow(HWND window)
{
    return window && IsWindowVisible(window) ? window : nullptr;
}

bool NoWorkerRuns()
{
    return platform::RunningWorkers().empty();
}

class DialogsOnTheCheckRoad : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        testenv::RemoveFile(testenv::DataFile(L"SkippedVersions.xml"));
        WriteServedFile(L"dialogs-check-manifest.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Vantrel>\n"
                        "  <product_name>Vantrel Writer</product_name>\n"
                        "  <current_version>2.5</current_version>\n"
                        "  <minimum_version>1.0</minimum_version>\n"
                        "  <install_params>/S</install_params>\n"
                        "  <silent_install_params>/quiet</silent_install_params>\n"
                        "  <what_is_new_link>about:blank</what_is_new_link>\n"
                        "  <download_link>http://localhost:@HTTP_PORT@/gen/4096</download_link>\n"
                        "</Vantrel>\n");
        ASSERT_EQ(0, Update_Init(testenv::TextVariant(HttpUrl(L"/d/dialogs-check-manifest.xml")),
                                 testenv::TextVariant(L"2.4.1")));
        g_settings.Modify([](SettingsFields& f) {
            f.timerUpdate = CHECK_NO;
            f.isSendStats = false;
        });
    }
    void TearDown() override
    {
        // Nothing of a failed case may go on into the next.
        Update_Close();
        WaitFor(NoWorkerRuns, 5000);
        testenv::RemoveFile(testenv::DataFile(L"SkippedVersions.xml"));
        SettingsFixture::TearDown();
    }

    // Starts a manual check and waits for its new-version dialog.
    HWND ManualCheckDialog()
    {
        Update_CheckManual();
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = UpWindow(g_pNewVersionDlg.Window())) != nullptr; });
        return dialog;
    }
};

}  // namespace

TEST_F(DialogsOnTheCheckRoad, OnNextLaunchDownloadsTheUpdateAndPreparesItsInstallation)
{
    const HWND dialog = ManualCheckDialog();
    ASSERT_NE(nullptr, dialog);
    SendMessageW(GetDlgItem(dialog, IDC_ON_NEXT_LAUNCH), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor(NoWorkerRuns));
    EXPECT_TRUE(g_settings.Get(&SettingsFields::isRunInstall));
    EXPECT_TRUE(testenv::FileExists(g_settings.Get(&SettingsFields::installFilePath)));
    // Written by Update_Close, not by the check.
    EXPECT_FALSE(testenv::FileExists(settingsPath));
}

TEST_F(DialogsOnTheCheckRoad, RemindMeLaterSetsTheReminder)
{
    const HWND dialog = ManualCheckDialog();
    ASSERT_NE(nullptr, dialog);
    SendMessageW(GetDlgItem(dialog, IDC_REMIND_LATER), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor(NoWorkerRuns));
    EXPECT_TRUE(g_settings.Get(&SettingsFields::manualCheckLater));
    EXPECT_FALSE(g_settings.Get(&SettingsFields::isRunInstall));
}

TEST_F(DialogsOnTheCheckRoad, SkipListsTheOfferedVersion)
{
    const HWND dialog = ManualCheckDialog();
    ASSERT_NE(nullptr, dialog);
    SendMessageW(GetDlgItem(dialog, IDC_SKIP), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor(NoWorkerRuns));
    const std::string skipped = testenv::ReadBytes(testenv::DataFile(L"SkippedVersions.xml"));
    EXPECT_NE(std::string::npos, skipped.find("<ver>2.5</ver>")) << skipped;
    EXPECT_FALSE(g_settings.Get(&SettingsFields::manualCheckLater));
}

TEST_F(DialogsOnTheCheckRoad, UpdateCloseWhileTheNewVersionDialogIsUpEndsItAsRemindMeLater)
{
    const HWND dialog = ManualCheckDialog();
    ASSERT_NE(nullptr, dialog);
    const ULONGLONG started = GetTickCount64();
    EXPECT_EQ(S_OK, Update_Close());
    EXPECT_LT(GetTickCount64() - started, 5000u);
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_TRUE(WaitFor(NoWorkerRuns));
    // The check recorded the choice the stop gave it.
    EXPECT_TRUE(g_settings.Get(&SettingsFields::manualCheckLater));
}

TEST_F(DialogsOnTheCheckRoad, UpdateCloseWhileTheSilentDialogIsUpPreparesTheUpdateForTheNextLaunch)
{
    // Automatic download on, the major version unchanged: the scheduled
    // check downloads first and asks in the silent-update dialog.
    g_settings.Modify([](SettingsFields& f) {
        f.timerUpdate = CHECK_DAILY;
        f.isShowNewVersionDlg = true;
        f.m_timerUpdateVal = SYSTEMTIME{2020, 1, 3, 1, 0, 0, 0, 0};  // long due
    });
    Update_TimerStart();
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = UpWindow(g_pSilentUpdateDlg.Window())) != nullptr; }));
    EXPECT_EQ(L"Vantrel Writer", [&] {
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        return std::wstring(caption);
    }());

    const ULONGLONG started = GetTickCount64();
    EXPECT_EQ(S_OK, Update_Close());
    EXPECT_LT(GetTickCount64() - started, 5000u);
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_TRUE(WaitFor(NoWorkerRuns));
    EXPECT_TRUE(g_settings.Get(&SettingsFields::isRunInstall));
    // What the next launch acts on has reached Settings.xml.
    Update_Close();
    const std::string saved = testenv::ReadBytes(settingsPath);
    EXPECT_NE(std::string::npos, saved.find("<isRunInstall>1</isRunInstall>")) << saved;
}
