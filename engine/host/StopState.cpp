#include "engine/host/StopState.h"

#include <atomic>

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
