// The stop routine as Update_Close and a frequency change run it: bounded
// whatever runs (a trickling download, a stalled manifest fetch, a check
// waiting for the host's answer, a callback that closes the library
// itself), and what a worker it gave up on does afterwards: nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <windows.h>

#include "tests/engine/check/CheckFixture.h"
#include "engine/lifecycle/Lifecycle.h"
#include "engine/host/ParentWindow.h"
#include "engine/lifecycle/StopRoutine.h"
#include "engine/host/StopState.h"
#include "tests/support/BoxWatcher.h"

namespace {

// Longer than the routine may take: its wait for the workers, the
// schedule's stops, and some slack for a loaded machine.
const DWORD kStopBoundMs = kStopWaitMs + 1500;

DWORD g_worstStopMs = 0;

class StopRoutineTest : public CheckFixture {
protected:
    static void TearDownTestSuite() { std::printf("the slowest stop took %lu ms\n", g_worstStopMs); }

    // Runs the routine (as Update_Close does, without the save) and gives
    // the time it took.
    static DWORD TimedStop()
    {
        const DWORD took = TimeOf([] { StopAllWork(); });
        g_worstStopMs = std::max(g_worstStopMs, took);
        return took;
    }

    // Once the routine has returned: every worker that still runs has been
    // given up on, and nothing is armed.
    static void ExpectOnlyAbandonedWorkers()
    {
        for (const auto& worker : platform::RunningWorkers())
            EXPECT_TRUE(worker->Abandoned()) << "a worker runs on that the stop did not give up on";
        EXPECT_FALSE(g_updateTimer.Armed());
    }

    // Waits until no worker of the library runs any more.
    static void ExpectAllWorkersEnd(DWORD milliseconds)
    {
        EXPECT_TRUE(testenv::WaitUntil([] { return platform::RunningWorkers().empty(); }, milliseconds))
            << platform::RunningWorkers().size() << " workers still run";
    }

    HANDLE MakeEvent()
    {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_events.push_back(event);
        return event;
    }
    void TearDown() override
    {
        CheckFixture::TearDown();
        for (HANDLE event : m_events)
            CloseHandle(event);
    }

    static BOOL CALLBACK FindVisible(HWND window, LPARAM found)
    {
        if (!IsWindowVisible(window))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

private:
    std::vector<HANDLE> m_events;
};

}  // namespace

TEST_F(StopRoutineTest, WithNothingRunningReturnsAtOnceAndLetsGoOfTheHostWindow)
{
    HWND window =
        CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(AttachParentWindow(window));
    ArmUntouchedTimer();
    EXPECT_LT(TimedStop(), 500u);
    EXPECT_EQ(nullptr, g_settings.Get(&SettingsFields::m_pParentWnd));
    EXPECT_EQ(nullptr, g_parentWnd.Handle());
    EXPECT_TRUE(IsWindow(window)) << "the host's window was touched";
    ExpectOnlyAbandonedWorkers();
    ExpectAllWorkersEnd(1000);
    EXPECT_LT(TimedStop(), 500u) << "a second stop";
    DestroyWindow(window);
}

// A download that keeps trickling in: broken off without a report, within
// the bound, and it never completes afterwards.
TEST_F(StopRoutineTest, BreaksOffATricklingDownloadWithoutAReport)
{
    const std::wstring served = Serve(L"stop-trickle.exe", PatternBytes(300000, 5));
    const auto download = Start(HttpUrl(L"/b/trickle_ms=20;trickle_bytes=2000" + served), scratch.Path());
    ASSERT_NE(nullptr, download);
    ASSERT_TRUE(testenv::WaitUntil([&] { return !download->FilePath().empty(); }));

    EXPECT_LT(TimedStop(), kStopBoundMs);
    ExpectOnlyAbandonedWorkers();
    ASSERT_TRUE(download->WaitForEnd(30000));
    EXPECT_EQ(DownloadRecord::Outcome::Cancelled, download->Result());
    EXPECT_TRUE(Completions().empty());
    EXPECT_TRUE(Errors().empty());
    ExpectAllWorkersEnd(5000);
    EXPECT_TRUE(Update_DownloadV2(testenv::TextVariant(installerUrl), testenv::TextVariant(scratch.Path()), false))
        << "the stop left the download guard held";
}

// A check whose manifest fetch hangs on a silent server: the stop gives up
// on it within the bound, and when the fetch comes back at last the check
// reports nothing, changes nothing and arms nothing.
TEST_F(StopRoutineTest, GivesUpOnAStalledManifestFetchWhichThenDoesNothing)
{
    SetFetchTimeoutForTests(6000);
    UseManifest(HttpUrl(L"/b/delay_ms=15000/d/" + manifestName));
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_DAILY));
    testenv::RequestLog log;
    Update_CheckManual();
    const auto check = g_pManualCheckThread.Get();
    ASSERT_NE(nullptr, check);
    ASSERT_TRUE(testenv::WaitUntil([&] { return ManifestRequests(log) == 1; }));

    EXPECT_LT(TimedStop(), kStopBoundMs);
    ExpectOnlyAbandonedWorkers();
    ASSERT_TRUE(check->Wait(30000));
    EXPECT_TRUE(Errors().empty()) << "the aborted fetch was reported";
    EXPECT_EQ(0, updatesCalls.load() + noUpdatesCalls.load() + choiceCalls.load());
    EXPECT_EQ(L"Before Check", g_settings.GetProductName());
    EXPECT_TRUE(SameTime(kUntouchedTime, StoredNextTime()));
    EXPECT_FALSE(g_updateTimer.Armed());
}

// The host has not answered OnUserChoice when the stop gives up: its later
// answer is dropped, whichever export ran the stop.
TEST_F(StopRoutineTest, DropsTheAnswerOfAHostThatAnsweredTooLate)
{
    for (const bool viaClose : {true, false}) {
        SCOPED_TRACE(viaClose ? "Update_Close" : "Update_SetWhenCheckForUpdate");
        MarkLibraryOpen();  // as Update_Init leaves it after the Update_Close before
        HANDLE asking = MakeEvent();
        HANDLE answer = MakeEvent();
        duringUserChoice = [&] {
            SetEvent(asking);
            WaitForSingleObject(answer, 30000);
        };
        choiceAnswer = CHOICE_SKIP;
        g_settings.Modify([](SettingsFields& f) {
            f.timerUpdate = CHECK_WEEKLY;
            f.m_timerUpdateVal = kUntouchedTime;
            f.manualCheckLater = true;  // so that the frequency change arms nothing itself
        });
        g_skippedVersions.Clear();
        Update_CheckManual();
        const auto check = g_pManualCheckThread.Get();
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(asking, 30000));

        DWORD took = 0;
        if (viaClose) {
            took = TimeOf([] { EXPECT_EQ(S_OK, Update_Close()); });
        } else {
            took = TimeOf([] { EXPECT_TRUE(Update_SetWhenCheckForUpdate(testenv::IntVariant(CHECK_WEEKLY))); });
        }
        g_worstStopMs = std::max(g_worstStopMs, took);
        EXPECT_LT(took, kStopBoundMs);
        ASSERT_FALSE(check->Wait(0));
        EXPECT_TRUE(check->Abandoned());

        SetEvent(answer);  // "skip this update", too late
        ASSERT_TRUE(check->Wait(30000));
        std::vector<std::wstring> skipped;
        EXPECT_HRESULT_SUCCEEDED(g_skippedVersions.Read(skipped));
        EXPECT_TRUE(skipped.empty()) << "the late answer was acted on";
        EXPECT_TRUE(SameTime(kUntouchedTime, StoredNextTime()));
        EXPECT_FALSE(g_updateTimer.Armed());
        duringUserChoice = nullptr;
    }
}

// The host answers after the stop has given up on the check but while the
// stop still waits for another worker: the answer is dropped all the same,
// since the stop gave up on that check before it came.
TEST_F(StopRoutineTest, DropsAnAnswerThatComesWhileTheStopStillWaitsForOthers)
{
    HANDLE asking = MakeEvent();
    HANDLE stopping = MakeEvent();
    // Well after the stop's wait for the check has run out, well before its
    // wait for the other worker does.
    const DWORD answerAfterMs = kStopWaitMs + 1000;
    duringUserChoice = [&] {
        SetEvent(asking);
        WaitForSingleObject(stopping, 30000);
        Sleep(answerAfterMs);
    };
    choiceAnswer = CHOICE_SKIP;
    g_settings.Modify([](SettingsFields& f) {
        f.timerUpdate = CHECK_WEEKLY;
        f.m_timerUpdateVal = kUntouchedTime;
    });
    g_skippedVersions.Clear();
    Update_CheckManual();
    const auto check = g_pManualCheckThread.Get();
    ASSERT_NE(nullptr, check);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(asking, 30000));
    // Another worker of the library that does not end within the stop's
    // wait for it.
    const auto other = platform::WorkerThread::Start([] {
        Sleep(3 * kStopWaitMs);
        return DWORD(0);
    });
    ASSERT_NE(nullptr, other);

    SetEvent(stopping);
    TimedStop();
    ASSERT_TRUE(check->Wait(30000));
    std::vector<std::wstring> skipped;
    EXPECT_HRESULT_SUCCEEDED(g_skippedVersions.Read(skipped));
    EXPECT_TRUE(skipped.empty()) << "the answer that came after the stop gave up was acted on";
    EXPECT_TRUE(SameTime(kUntouchedTime, StoredNextTime())) << TimeText(StoredNextTime());
    EXPECT_FALSE(g_updateTimer.Armed());
    ASSERT_TRUE(other->Wait(30000));
    duringUserChoice = nullptr;
}

// A host callback on a check's thread that outlives the stop and then asks
// for the schedule (Update_TimerStart, Update_Check) before it returns: the
// stop has given up on that thread, so no timer comes up behind its back.
TEST_F(StopRoutineTest, ACallbackThatOutlivesTheStopArmsNoTimer)
{
    for (const bool viaTimerStart : {true, false}) {
        SCOPED_TRACE(viaTimerStart ? "Update_TimerStart" : "Update_Check");
        HANDLE asking = MakeEvent();
        HANDLE answer = MakeEvent();
        duringUpdatesAvailable = [&] {
            SetEvent(asking);
            WaitForSingleObject(answer, 30000);
            if (viaTimerStart)
                Update_TimerStart();
            else
                Update_Check();
        };
        g_settings.Modify([](SettingsFields& f) {
            f.timerUpdate = CHECK_WEEKLY;
            f.m_timerUpdateVal = kUntouchedTime;
            f.isRunInstall = false;
        });
        Update_CheckManual();
        const auto check = g_pManualCheckThread.Get();
        ASSERT_NE(nullptr, check);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(asking, 30000));

        TimedStop();
        ASSERT_TRUE(check->Abandoned());
        SetEvent(answer);
        ASSERT_TRUE(check->Wait(30000));
        EXPECT_FALSE(g_updateTimer.Armed()) << "a timer was armed after the stop";
        StopSchedule();
        duringUpdatesAvailable = nullptr;
    }
}

// A host that closes the library from inside a callback on the check's
// thread: the stop does not wait for that thread, and the check goes no
// further once the callback returns.
TEST_F(StopRoutineTest, ACallbackThatClosesTheLibraryItselfIsNotWaitedFor)
{
    DWORD took = 0;
    duringUpdatesAvailable = [&] { took = TimeOf([] { EXPECT_EQ(S_OK, Update_Close()); }); };
    choiceAnswer = CHOICE_NEXT_LAUNCH;
    testenv::RequestLog log;
    RunManualCheck();
    g_worstStopMs = std::max(g_worstStopMs, took);
    EXPECT_LT(took, 1000u) << "the stop waited for its own thread";
    EXPECT_EQ(1, updatesCalls.load());
    EXPECT_EQ(0, choiceCalls.load());
    EXPECT_EQ(0u, InstallerRequests(log));
    EXPECT_FALSE(g_settings.Get(&SettingsFields::isRunInstall));
    EXPECT_TRUE(testenv::FileExists(settingsPath)) << "Update_Close did not save";
    ExpectAllWorkersEnd(5000);
    duringUpdatesAvailable = nullptr;
}

// A check downloading the installer the user chose to install now: the
// stop breaks the download off, and nothing is installed or prepared.
TEST_F(StopRoutineTest, ACheckWhoseDownloadIsStoppedInstallsNothing)
{
    Release release;
    release.downloadLink = testenv::ToUtf8(
        HttpUrl(L"/b/trickle_ms=20;trickle_bytes=2000" + Serve(L"stop-check.exe", PatternBytes(300000, 6))));
    Publish(release);
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_DAILY));
    choiceAnswer = CHOICE_UPDATE_NOW;
    const auto earlier = g_lastDownload.Get();
    Update_CheckManual();
    const auto check = g_pManualCheckThread.Get();
    ASSERT_TRUE(testenv::WaitUntil([&] {
        const auto d = g_lastDownload.Get();
        return d && d != earlier && !d->FilePath().empty();
    }));

    EXPECT_LT(TimedStop(), kStopBoundMs);
    ExpectOnlyAbandonedWorkers();
    ASSERT_TRUE(check->Wait(30000));
    EXPECT_EQ(DownloadRecord::Outcome::Cancelled, g_lastDownload.Get()->Result());
    EXPECT_EQ(0, closeCalls.load());
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(testenv::FileExists(settingsPath));
    EXPECT_TRUE(SameTime(kUntouchedTime, StoredNextTime()));
}

// Update_SetWhenCheckForUpdate: VT_INT only; stop, store, and the schedule
// armed anew unless an installation or a reminder waits.
TEST_F(StopRoutineTest, AFrequencyChangeStopsStoresAndArmsUnlessSomethingWaits)
{
    // The getter's VT_I4 handed straight back is refused.
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_WEEKLY));
    VARIANT got;
    VariantInit(&got);
    Update_GetWhenCheckForUpdate(&got);
    ASSERT_EQ(VT_I4, got.vt);
    got.lVal = CHECK_DAILY;
    EXPECT_FALSE(Update_SetWhenCheckForUpdate(got));
    EXPECT_EQ(CHECK_WEEKLY, g_settings.Get(&SettingsFields::timerUpdate));

    struct Case {
        const char* name;
        int frequency;
        bool runInstall;
        bool remind;
        bool armed;
        SYSTEMTIME next;
    };
    const Case cases[] = {
        {"Daily", CHECK_DAILY, false, false, true, NextCheckTimeFrom(CHECK_DAILY, kCheckNow)},
        {"7, no frequency", 7, false, false, false, kUntouchedTime},
        {"Daily with an installation waiting", CHECK_DAILY, true, false, false, kUntouchedTime},
        {"Daily with a reminder pending", CHECK_DAILY, false, true, false, kUntouchedTime},
        {"On program launch", CHECK_ON_LAUNCH, false, false, false, kCheckNow},
    };
    HWND window =
        CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_settings.Modify([&](SettingsFields& f) {
            f.timerUpdate = CHECK_WEEKLY;
            f.m_timerUpdateVal = kUntouchedTime;
            f.isRunInstall = c.runInstall;
            f.manualCheckLater = c.remind;
        });
        ArmUntouchedTimer();
        ASSERT_TRUE(AttachParentWindow(window));
        EXPECT_TRUE(Update_SetWhenCheckForUpdate(testenv::IntVariant(c.frequency)));
        EXPECT_EQ(c.frequency, g_settings.Get(&SettingsFields::timerUpdate));
        EXPECT_EQ(c.armed, g_updateTimer.Armed());
        EXPECT_TRUE(SameTime(c.next, StoredNextTime())) << TimeText(StoredNextTime());
        if (c.armed) {
            EXPECT_TRUE(SameTime(c.next, TimerDue())) << TimeText(TimerDue());
        }
        EXPECT_EQ(nullptr, g_settings.Get(&SettingsFields::m_pParentWnd)) << "the host window is still attached";
        StopSchedule();
    }
    DestroyWindow(window);
    EXPECT_FALSE(testenv::FileExists(settingsPath)) << "a setter wrote Settings.xml";
}

// The library's message boxes: one that a worker shows is ended by the
// stop, which then does not have to give up on that worker; while a stop
// runs none comes up.
TEST_F(StopRoutineTest, EndsTheBoxesOfWorkersAndShowsNoneWhileStopping)
{
    // A download holds the download guard: a check says so in its box.
    const std::wstring served = Serve(L"stop-box.exe", PatternBytes(300000, 8));
    const auto download = Start(HttpUrl(L"/b/trickle_ms=20;trickle_bytes=2000" + served), scratch.Path());
    ASSERT_NE(nullptr, download);
    Update_CheckManual();
    const auto check = g_pManualCheckThread.Get();
    ASSERT_NE(nullptr, check);
    HWND box = nullptr;
    ASSERT_TRUE(testenv::WaitUntil([&] {
        EnumThreadWindows(check->Id(), &StopRoutineTest::FindVisible, reinterpret_cast<LPARAM>(&box));
        return box != nullptr;
    })) << "the check showed no box";

    EXPECT_LT(TimedStop(), kStopBoundMs);
    EXPECT_TRUE(check->Wait(0)) << "the box held the check beyond the stop";
    EXPECT_FALSE(check->Abandoned());
    EXPECT_FALSE(IsWindow(box));

    // While a stop runs (here: one that has not returned yet), a refusal
    // shows nothing and starts nothing.
    g_settings.Set(&SettingsFields::isRunInstall, true);
    {
        StopScope stopping;
        testenv::BoxWatcher watcher;
        Update_CheckManual();
        EXPECT_TRUE(watcher.Boxes().empty());
    }
    g_settings.Set(&SettingsFields::isRunInstall, false);
    {
        StopScope stopping;
        Update_CheckManual();
        EXPECT_EQ(nullptr, g_pManualCheckThread.Get()) << "a check started while a stop ran";
    }
}
