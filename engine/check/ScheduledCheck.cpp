#include "engine/check/ScheduledCheck.h"

#include "engine/check/CheckRoad.h"
#include "engine/install/LibProxy.h"
#include "engine/settings/LibSettings.h"

std::shared_ptr<platform::WorkerThread> StartScheduledCheckThread()
{
    g_checkParams = CheckThreadParams{&g_settings, &g_proxy};
    const CheckThreadParams params = g_checkParams;
    return platform::WorkerThread::Start([params] { return CheckScheduledThreadProc(&params); });
}

DWORD CheckScheduledThreadProc(const CheckThreadParams* params)
{
    return RunCheck(kScheduledCheckPolicy, *params);
}
