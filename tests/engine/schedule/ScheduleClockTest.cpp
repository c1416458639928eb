// The schedule's times: the next check time for each frequency on the UTC
// line, and the local time Update_GetTimer reports. The program runs twice:
// in UTC, and with TZ=Europe/Berlin (VT_EXPECT_TZ names the zone the run
// was given), so that a zone with daylight saving is seen to change nothing
// but the local report.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "tests/support/TestEnv.h"
#include "engine/settings/LibSettings.h"
#include "engine/schedule/Clock.h"
#include "engine/schedule/NextCheckTime.h"
#include "engine/schedule/UpdateTimer.h"

namespace {

bool InBerlin()
{
    return testenv::Env(L"VT_EXPECT_TZ") == L"Europe/Berlin";
}

SYSTEMTIME g_now{};
SYSTEMTIME TestNow()
{
    return g_now;
}

SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = ms;
    return t;
}

std::string Show(const SYSTEMTIME& t)
{
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u (day %u)", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return text;
}

class ScheduleClockTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = g_settings.Snapshot(); }
    void TearDown() override
    {
        SetScheduleClock(nullptr);
        g_settings.Modify([this](SettingsFields& f) { f = m_saved; });
    }

    SettingsFields m_saved;
};

}  // namespace

TEST_F(ScheduleClockTest, RunsInTheZoneItWasGiven)
{
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    EXPECT_EQ(InBerlin() ? -60 : 0, zone.Bias);
}

TEST_F(ScheduleClockTest, NextCheckTimeAddsWholeDaysOnTheUtcLine)
{
    struct Case {
        SYSTEMTIME now;
        int frequency;
        SYSTEMTIME expected;
    } cases[] = {
        {Utc(2024, 1, 31, 10, 0, 0), CHECK_DAILY, Utc(2024, 2, 1, 10, 0, 0)},
        {Utc(2024, 1, 31, 10, 0, 0), CHECK_WEEKLY, Utc(2024, 2, 7, 10, 0, 0)},
        {Utc(2024, 1, 31, 10, 0, 0), CHECK_MONTHLY, Utc(2024, 3, 1, 10, 0, 0)},
        {Utc(2024, 2, 28, 23, 59, 59, 999), CHECK_DAILY, Utc(2024, 2, 29, 23, 59, 59)},
        // Across the changes to and from daylight saving time in Europe: the
        // local clocks jump, the UTC line does not.
        {Utc(2026, 3, 28, 12, 0, 0), CHECK_DAILY, Utc(2026, 3, 29, 12, 0, 0)},
        {Utc(2026, 10, 20, 1, 30, 0), CHECK_WEEKLY, Utc(2026, 10, 27, 1, 30, 0)},
        {Utc(2026, 12, 30, 8, 0, 0, 500), CHECK_MONTHLY, Utc(2027, 1, 29, 8, 0, 0)},
        // Any other frequency: now, in whole seconds.
        {Utc(2024, 1, 31, 23, 59, 59, 999), CHECK_NO, Utc(2024, 1, 31, 23, 59, 59)},
        {Utc(2024, 1, 31, 23, 59, 59, 999), CHECK_ON_LAUNCH, Utc(2024, 1, 31, 23, 59, 59)},
        {Utc(2024, 1, 31, 23, 59, 59, 999), 7, Utc(2024, 1, 31, 23, 59, 59)},
        {Utc(2024, 1, 31, 23, 59, 59, 999), -1, Utc(2024, 1, 31, 23, 59, 59)},
    };
    SetScheduleClock(&TestNow);
    for (const Case& c : cases) {
        g_now = c.now;
        SCOPED_TRACE("now " + Show(c.now) + ", frequency " + std::to_string(c.frequency));
        SYSTEMTIME out{};
        EXPECT_EQ(&out, NextCheckTime(c.frequency, &out));
        ULONGLONG expectedTicks = 0;
        ASSERT_TRUE(ToTicks(c.expected, expectedTicks));
        const SYSTEMTIME expected = FromTicks(expectedTicks);  // with its day of the week
        EXPECT_EQ(Show(expected), Show(out));
        EXPECT_EQ(expectedTicks, FileTimeToTicks(g_updateTimer.DueTime())) << "the due time is another instant";
    }
}

// Update_GetTimer: the frequency as VT_INT, the next check time in local
// time with the daylight-saving rule of its own date.
TEST_F(ScheduleClockTest, GetTimerShowsTheNextCheckTimeInLocalTime)
{
    SYSTEMTIME afterDaily{};
    g_now = Utc(2026, 3, 28, 12, 0, 0);
    SetScheduleClock(&TestNow);
    NextCheckTime(CHECK_DAILY, &afterDaily);

    struct Case {
        SYSTEMTIME stored;
        const wchar_t* utc;
        const wchar_t* berlin;
    } cases[] = {
        {Utc(2026, 3, 7, 9, 5, 0), L"9:5:0 7/3/2026", L"10:5:0 7/3/2026"},
        {afterDaily, L"12:0:0 29/3/2026", L"14:0:0 29/3/2026"},
        {Utc(2026, 7, 1, 22, 30, 15), L"22:30:15 1/7/2026", L"0:30:15 2/7/2026"},
        {Utc(2026, 12, 31, 23, 0, 0), L"23:0:0 31/12/2026", L"0:0:0 1/1/2027"},
        // No valid date: shown as stored.
        {SYSTEMTIME{}, L"0:0:0 0/0/0", L"0:0:0 0/0/0"},
        {Utc(2026, 2, 31, 10, 0, 0), L"10:0:0 31/2/2026", L"10:0:0 31/2/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.stored));
        g_settings.Set(&SettingsFields::m_timerUpdateVal, c.stored);
        g_settings.Set(&SettingsFields::timerUpdate, CHECK_WEEKLY);
        VARIANT when;
        VARIANT next;
        VariantInit(&when);
        VariantInit(&next);
        Update_GetTimer(&when, &next);
        EXPECT_EQ(VT_INT, when.vt);
        EXPECT_EQ(CHECK_WEEKLY, when.intVal);
        ASSERT_EQ(VT_BSTR, next.vt);
        EXPECT_EQ(std::wstring(InBerlin() ? c.berlin : c.utc), std::wstring(next.bstrVal, SysStringLen(next.bstrVal)));
        VariantClear(&next);
    }

    // Either pointer may be missing.
    VARIANT when;
    VariantInit(&when);
    Update_GetTimer(&when, nullptr);
    EXPECT_EQ(VT_INT, when.vt);
    Update_GetTimer(nullptr, nullptr);
}
