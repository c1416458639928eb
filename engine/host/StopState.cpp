#include "engine/host/StopState.h"

#include <atomic>

#include "platform/WorkerThread.h"

namespace {

// The number of stops under way. Constant-initialised: usable at any time.
std::atomic<long> g_stopsRunning{0};

}  // namespace

StopScope::StopScope()
{
    g_stopsRunning.fetch_add(1);
}

StopScope::~StopScope()
{
    g_stopsRunning.fetch_sub(1);
}

bool IsStopping()
{
    return g_stopsRunning.load() > 0;
}

void MarkLibraryClosed()
{
    platform::RefuseNewWorkers(true);
}

void MarkLibraryOpen()
{
    platform::RefuseNewWorkers(false);
}

bool IsLibraryClosed()
{
    return platform::NewWorkersRefused();
}
