#include "engine/schedule/NextCheckTime.h"

#include "include/VantrelUpdate.h"
#include "engine/schedule/Clock.h"
#include "engine/schedule/UpdateTimer.h"

SYSTEMTIME NextCheckTimeFrom(int frequency, const SYSTEMTIME& now)
{
    SYSTEMTIME whole = now;
    whole.wMilliseconds = 0;
    ULONGLONG ticks = 0;
    if (!ToTicks(whole, ticks))
        return now;
    switch (frequency) {
    case CHECK_DAILY: ticks += 1 * kTicksPerDay; break;
    case CHECK_WEEKLY: ticks += 7 * kTicksPerDay; break;
    case CHECK_MONTHLY: ticks += 30 * kTicksPerDay; break;
    default: break;
    }
    return FromTicks(ticks);
}

SYSTEMTIME* NextCheckTime(int frequency, SYSTEMTIME* out)
{
    *out = NextCheckTimeFrom(frequency, ScheduleNow());
    FILETIME due{};
    SystemTimeToFileTime(out, &due);
    g_updateTimer.SetDueTime(due);
    return out;
}
