#include "engine/schedule/ScheduleReport.h"

#include "engine/schedule/Clock.h"

platform::WString NextCheckTimeText(const SYSTEMTIME& utc)
{
    SYSTEMTIME shown = utc;
    ULONGLONG ticks = 0;
    SYSTEMTIME local{};
    if (ToTicks(utc, ticks) && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        shown = local;
    return platform::FormatW(L"%d:%d:%d %d/%d/%d", shown.wHour, shown.wMinute, shown.wSecond, shown.wDay,
                             shown.wMonth, shown.wYear);
}
