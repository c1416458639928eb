// The schedule's time line: UTC, counted in FILETIME units, with "now" taken
// from one clock that tests can replace.
#pragma once

#include <windows.h>

using UtcClock = SYSTEMTIME (*)();

// The current time in UTC for every time the schedule computes: the system
// clock unless a test has put another in.
SYSTEMTIME ScheduleNow();

// Makes `clock` the schedule's "now" (nullptr: the system clock again) and
// gives back the clock used before. Any thread; takes effect at once.
UtcClock SetScheduleClock(UtcClock clock);

// 100 ns units per second and per day.
constexpr ULONGLONG kTicksPerSecond = 10000000ULL;
constexpr ULONGLONG kTicksPerDay = 86400ULL * kTicksPerSecond;

// `time` on the time line, when it is a real date and time: it converts and
// converts back to the same fields (milliseconds included; the day of the
// week plays no part). False for the all-zero record, day 0, February 31 and
// the like.
bool ToTicks(const SYSTEMTIME& time, ULONGLONG& ticks);

// The date and time of `ticks` (the day of the week filled in).
SYSTEMTIME FromTicks(ULONGLONG ticks);

inline FILETIME TicksToFileTime(ULONGLONG ticks)
{
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
inline ULONGLONG FileTimeToTicks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
