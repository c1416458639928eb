#include "engine/schedule/ScheduledCheckStart.h"

#include <atomic>

#include "engine/check/ScheduledCheck.h"

namespace {

std::atomic<ScheduledCheckStart> g_start{&StartScheduledCheckThread};

}  // namespace

ScheduledCheckStart SetScheduledCheckStart(ScheduledCheckStart start)
{
    return g_start.exchange(start);
}

void StartScheduledCheck()
{
    const ScheduledCheckStart start = g_start.load();
    if (start)
        g_hScheduledCheckThread.Replace(start);
}
