#include "engine/schedule/ScheduledCheckStart.h"

#include <atomic>

namespace {

// The scheduled check itself is not part of the library yet: until its
// thread is plugged in here, a firing timer starts nothing.
std::atomic<ScheduledCheckStart> g_start{nullptr};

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
