// The check schedule: which calls arm the one-shot timer and when it fires,
// the refusal boxes, stopping, and what Update_Close leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <windows.h>

#include "tests/support/BoxWatcher.h"
#include "tests/support/InstallerFixtures.h"
#include "tests/support/RunningLauncher.h"
#include "tests/support/SettingsFixture.h"
#include "engine/install/Installation.h"
#include "engine/host/StopState.h"
#include "engine/schedule/Clock.h"
#include "engine/schedule/NextCheckTime.h"
#include "engine/schedule/Schedule.h"
#include "engine/schedule/ScheduledCheckStart.h"
#include "engine/schedule/UpdateTimer.h"
#include "engine/settings/LocalizedString.h"
#include "resources/resource_ids.h"

using platform::WorkerThread;

namespace {

// The scheduled check as the timer thread starts it: counted, with the
// thread it was started on.
std::atomic<int> g_checksStarted{0};
std::atomic<DWORD> g_checkStartThread{0};
HANDLE g_checkStartedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);

std::shared_ptr<WorkerThread> RecordCheckStart()
{
    g_checkStartThread = GetCurrentThreadId();
    ++g_checksStarted;
    SetEvent(g_checkStartedEvent);
    return nullptr;
}

bool CheckStartsWithin(DWORD milliseconds)
{
    return WaitForSingleObject(g_checkStartedEvent, milliseconds) == WAIT_OBJECT_0;
}

// A fixed "now" for the schedule's clock.
SYSTEMTIME g_fixedNow{};
SYSTEMTIME FixedNow()
{
    return g_fixedNow;
}

SYSTEMTIME RealNowShifted(LONGLONG seconds)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    ULONGLONG ticks = 0;
    EXPECT_TRUE(ToTicks(now, ticks));
    return FromTicks(ticks + static_cast<ULONGLONG>(seconds * static_cast<LONGLONG>(kTicksPerSecond)));
}

ULONGLONG Ticks(const SYSTEMTIME& time)
{
    ULONGLONG ticks = 0;
    EXPECT_TRUE(ToTicks(time, ticks));
    return ticks;
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

using testenv::BoxWatcher;
using testenv::RunningLauncher;

const wchar_t kProduct[] = L"Scheduled Product";

class ScheduleTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        StopSchedule();
        g_settings.Set(&SettingsFields::ProductName, std::wstring(kProduct));
        g_settings.Set(&SettingsFields::lang, std::wstring(L"1031"));  // 16037 and 16040 differ in German
        m_previousStart = SetScheduledCheckStart(&RecordCheckStart);
        g_checksStarted = 0;
        ResetEvent(g_checkStartedEvent);
    }
    void TearDown() override
    {
        StopSchedule();
        SetScheduledCheckStart(m_previousStart);
        SetScheduleClock(nullptr);
        SettingsFixture::TearDown();
    }

    static std::wstring Text(UINT id)
    {
        std::wstring text;
        return LoadLocalizedString(text, id, 1031);
    }

    // The waiting timer thread, checked against the registry of workers:
    // it is the only worker that runs.
    static void ExpectOneWaitingTimerThread()
    {
        ASSERT_TRUE(g_updateTimer.Armed());
        const std::shared_ptr<WorkerThread> thread = g_updateTimer.TimerThread();
        ASSERT_TRUE(thread);
        EXPECT_FALSE(thread->Wait(0)) << "the timer thread has ended";
        const auto running = platform::RunningWorkers();
        ASSERT_EQ(1u, running.size());
        EXPECT_EQ(thread, running[0]);
    }
    static void ExpectNothingArmed()
    {
        EXPECT_FALSE(g_updateTimer.Armed());
        EXPECT_TRUE(platform::RunningWorkers().empty()) << "a timer thread still runs";
    }

    ScheduledCheckStart m_previousStart = nullptr;
};

}  // namespace

// Update_Check and Update_TimerStart over the frequencies and the stored
// next check times: what is armed, what starts, which box comes.
TEST_F(ScheduleTest, ArmsAtTheStoredTimeByFrequency)
{
    enum class Stored { Past, Future, Zero };
    const std::wstring updateReady = Text(IDS_MSG_UPDATE_READY);
    ASSERT_NE(updateReady, Text(IDS_MSG_INSTALLER_RUNNING));

    for (const int frequency : {int(CHECK_NO), int(CHECK_ON_LAUNCH), int(CHECK_WEEKLY), 7}) {
        for (const Stored stored : {Stored::Past, Stored::Future, Stored::Zero}) {
            SCOPED_TRACE(testing::Message() << "frequency " << frequency << ", stored "
                                            << (stored == Stored::Past ? "past" : stored == Stored::Future ? "future" : "zero"));
            SYSTEMTIME next{};
            if (stored == Stored::Past)
                next = RealNowShifted(-86400);
            else if (stored == Stored::Future)
                next = RealNowShifted(2 * 86400);
            g_settings.Set(&SettingsFields::timerUpdate, frequency);
            g_settings.Set(&SettingsFields::m_timerUpdateVal, next);

            // An update waits for the next launch: the box, nothing armed.
            g_checksStarted = 0;
            g_settings.Set(&SettingsFields::isRunInstall, true);
            {
                BoxWatcher watcher;
                Update_Check();
                const auto boxes = watcher.Boxes();
                ASSERT_EQ(1u, boxes.size());
                EXPECT_EQ(updateReady, boxes[0].text);
                EXPECT_EQ(kProduct, boxes[0].caption);
            }
            ExpectNothingArmed();
            EXPECT_EQ(0, g_checksStarted.load());
            g_settings.Set(&SettingsFields::isRunInstall, false);

            // Update_Check arms for every frequency but "No"; Update_TimerStart
            // for every one.
            for (const bool viaCheck : {true, false}) {
                SCOPED_TRACE(viaCheck ? "Update_Check" : "Update_TimerStart");
                g_checksStarted = 0;
                ResetEvent(g_checkStartedEvent);
                if (stored == Stored::Zero) {
                    // A due time computed earlier must not stand in for a
                    // stored time that cannot be converted: that is due now.
                    SYSTEMTIME later;
                    NextCheckTime(CHECK_MONTHLY, &later);
                }
                {
                    BoxWatcher watcher;
                    viaCheck ? Update_Check() : Update_TimerStart();
                    EXPECT_TRUE(watcher.Boxes().empty());
                }
                if (viaCheck && frequency == CHECK_NO) {
                    ExpectNothingArmed();
                    EXPECT_EQ(0, g_checksStarted.load());
                    continue;
                }
                if (stored == Stored::Future) {
                    ExpectOneWaitingTimerThread();
                    EXPECT_EQ(Ticks(next), FileTimeToTicks(g_updateTimer.DueTime()));
                    EXPECT_FALSE(CheckStartsWithin(200)) << "a check started before its time";
                } else {
                    ASSERT_TRUE(CheckStartsWithin(10000)) << "the check did not start at once";
                    const std::shared_ptr<WorkerThread> timerThread = g_updateTimer.TimerThread();
                    ASSERT_TRUE(timerThread);
                    EXPECT_EQ(timerThread->Id(), g_checkStartThread.load()) << "not started by the timer thread";
                    EXPECT_TRUE(timerThread->Wait(10000)) << "the timer thread did not end after firing";
                    EXPECT_FALSE(g_updateTimer.Armed()) << "a fired timer is idle again";
                    EXPECT_EQ(1, g_checksStarted.load());
                }
                StopSchedule();
                ExpectNothingArmed();
            }
        }
    }
}

TEST_F(ScheduleTest, ARunningLauncherRefusesWithItsBoxAndArmsNothing)
{
    RunningLauncher launcher;
    ASSERT_TRUE(launcher.Started());
    g_settings.Set(&SettingsFields::timerUpdate, CHECK_WEEKLY);
    g_settings.Set(&SettingsFields::m_timerUpdateVal, RealNowShifted(-60));

    // The box is owned by the calling thread's active window.
    HWND owner = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    SetActiveWindow(owner);
    ASSERT_EQ(owner, GetActiveWindow());

    for (const bool viaCheck : {true, false}) {
        SCOPED_TRACE(viaCheck ? "Update_Check" : "Update_TimerStart");
        BoxWatcher watcher;
        viaCheck ? Update_Check() : Update_TimerStart();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(Text(IDS_MSG_INSTALLER_RUNNING), boxes[0].text);
        EXPECT_EQ(kProduct, boxes[0].caption);
        EXPECT_EQ(owner, boxes[0].owner);
        ExpectNothingArmed();
    }
    DestroyWindow(owner);
    EXPECT_FALSE(CheckStartsWithin(0));

    // While a stop runs, not even the box comes.
    {
        StopScope stopping;
        BoxWatcher watcher;
        Update_TimerStart();
        EXPECT_TRUE(watcher.Boxes().empty());
    }
}

// RearmSchedule after a change of frequency, counted from the schedule's
// clock.
TEST_F(ScheduleTest, RearmStoresTheNextCheckTimeAndArmsByFrequency)
{
    g_fixedNow = RealNowShifted(400 * 86400);  // well ahead: an armed timer waits
    g_fixedNow.wMilliseconds = 250;
    SetScheduleClock(&FixedNow);
    SYSTEMTIME wholeNow = g_fixedNow;
    wholeNow.wMilliseconds = 0;
    const SYSTEMTIME untouched{2001, 2, 0, 3, 4, 5, 6, 7};

    struct Case {
        int frequency;
        int storedDays;  // -1: nothing stored
        bool arms;
    } cases[] = {{CHECK_NO, -1, false},  {CHECK_ON_LAUNCH, 0, false}, {CHECK_DAILY, 1, true},
                 {CHECK_WEEKLY, 7, true}, {CHECK_MONTHLY, 30, true}, {7, -1, false}, {-1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frequency " << c.frequency);
        g_settings.Set(&SettingsFields::timerUpdate, c.frequency);
        g_settings.Set(&SettingsFields::m_timerUpdateVal, untouched);
        RearmSchedule();
        const SYSTEMTIME stored = g_settings.Get(&SettingsFields::m_timerUpdateVal);
        if (c.storedDays < 0) {
            EXPECT_TRUE(SameTime(untouched, stored));
        } else {
            EXPECT_EQ(Ticks(wholeNow) + static_cast<ULONGLONG>(c.storedDays) * kTicksPerDay, Ticks(stored));
        }
        if (c.arms) {
            ExpectOneWaitingTimerThread();
            EXPECT_EQ(Ticks(stored), FileTimeToTicks(g_updateTimer.DueTime()));
        } else {
            ExpectNothingArmed();
        }
        StopSchedule();
    }
    EXPECT_EQ(0, g_checksStarted.load());
}

TEST_F(ScheduleTest, StoppingEndsTheWaitingThreadWithoutACheck)
{
    g_settings.Set(&SettingsFields::m_timerUpdateVal, RealNowShifted(3 * 86400));
    Update_TimerStart();
    ExpectOneWaitingTimerThread();
    const std::shared_ptr<WorkerThread> first = g_updateTimer.TimerThread();

    // Our timer has no name: no other program can open it to cancel or move
    // the check.
    EXPECT_EQ(nullptr, OpenWaitableTimerW(TIMER_ALL_ACCESS, FALSE, L"UpdateTimer"));

    Update_TimerStop();
    EXPECT_TRUE(first->Wait(0)) << "the stop returned before the timer thread ended";
    ExpectNothingArmed();
    Update_TimerStop();  // nothing armed: harmless
    ExpectNothingArmed();

    // A second start while the first arming waits stops that one first.
    Update_TimerStart();
    const std::shared_ptr<WorkerThread> earlier = g_updateTimer.TimerThread();
    Update_TimerStart();
    EXPECT_TRUE(earlier->Wait(0)) << "the earlier arming was left waiting";
    ExpectOneWaitingTimerThread();
    Update_TimerStop();
    ExpectNothingArmed();

    for (int i = 0; i < 1000; ++i) {
        Update_TimerStop();
        Update_TimerStart();
    }
    ExpectOneWaitingTimerThread();
    Update_TimerStop();
    ExpectNothingArmed();
    EXPECT_FALSE(CheckStartsWithin(0));
    EXPECT_EQ(0, g_checksStarted.load());
}

TEST_F(ScheduleTest, NothingIsArmedWhileAStopRuns)
{
    g_settings.Set(&SettingsFields::m_timerUpdateVal, SYSTEMTIME{});  // due now
    {
        StopScope stopping;
        Update_TimerStart();
        Update_Check();
        RearmSchedule();
        ExpectNothingArmed();
    }
    EXPECT_EQ(0, g_checksStarted.load());
    // The state ends with the stop: arming works again (all zero is due at
    // once).
    Update_TimerStart();
    EXPECT_TRUE(CheckStartsWithin(10000));
}

TEST_F(ScheduleTest, CloseLeavesNoTimerThreadAndNoArming)
{
    g_settings.Set(&SettingsFields::m_timerUpdateVal, RealNowShifted(86400));
    Update_TimerStart();
    ExpectOneWaitingTimerThread();
    const std::shared_ptr<WorkerThread> thread = g_updateTimer.TimerThread();

    EXPECT_EQ(S_OK, Update_Close());
    EXPECT_TRUE(thread->Wait(0)) << "the timer thread outlived Update_Close";
    ExpectNothingArmed();
    EXPECT_FALSE(IsStopping());
    EXPECT_EQ(0, g_checksStarted.load());
    EXPECT_TRUE(testenv::FileExists(settingsPath));
}
