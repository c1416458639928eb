#include "engine/schedule/ScheduledCheckStart.h"

ScheduledCheckStart SetScheduledCheckStart(ScheduledCheckStart start)
{
    return g_scheduledCheckStart.exchange(start);
}

void StartScheduledCheck()
{
    const ScheduledCheckStart start = g_scheduledCheckStart.load();
    if (start)
        g_hScheduledCheckThread.Replace(start);
}
