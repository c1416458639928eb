#include "engine/schedule/Clock.h"

#include <atomic>

namespace {

SYSTEMTIME SystemClock()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    return now;
}

std::atomic<UtcClock> g_clock{&SystemClock};

}  // namespace

SYSTEMTIME ScheduleNow()
{
    return g_clock.load()();
}

UtcClock SetScheduleClock(UtcClock clock)
{
    return g_clock.exchange(clock ? clock : &SystemClock);
}

bool ToTicks(const SYSTEMTIME& time, ULONGLONG& ticks)
{
    FILETIME file;
    if (!SystemTimeToFileTime(&time, &file))
        return false;
    SYSTEMTIME back;
    if (!FileTimeToSystemTime(&file, &back))
        return false;
    if (back.wYear != time.wYear || back.wMonth != time.wMonth || back.wDay != time.wDay ||
        back.wHour != time.wHour || back.wMinute != time.wMinute || back.wSecond != time.wSecond ||
        back.wMilliseconds != time.wMilliseconds)
        return false;
    ticks = FileTimeToTicks(file);
    return true;
}

SYSTEMTIME FromTicks(ULONGLONG ticks)
{
    const FILETIME file = TicksToFileTime(ticks);
    SYSTEMTIME time{};
    FileTimeToSystemTime(&file, &time);
    return time;
}
