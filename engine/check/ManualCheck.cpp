#include "engine/check/ManualCheck.h"

#include "platform/WorkerThread.h"
#include "resources/resource_ids.h"
#include "engine/check/CheckRoad.h"
#include "engine/install/Installation.h"
#include "engine/install/LibProxy.h"
#include "engine/host/StopState.h"
#include "engine/schedule/RefusalBox.h"
#include "engine/settings/LibSettings.h"

void CheckManually()
{
    if (LastLauncherIsRunning()) {
        ShowRefusalBox(IDS_MSG_INSTALLER_RUNNING);
        return;
    }
    if (g_settings.Get(&SettingsFields::isRunInstall)) {
        ShowRefusalBox(IDS_MSG_UPDATE_READY);
        return;
    }
    if (IsStopping())
        return;
    // Started under the slot's lock: the thread cannot let go of its entry
    // before the slot names it.
    g_pManualCheckThread.Replace([] {
        g_checkParams = CheckThreadParams{&g_settings, &g_proxy};
        const CheckThreadParams params = g_checkParams;
        return platform::WorkerThread::Start([params] { return CheckManualThreadProc(&params); });
    });
}

DWORD CheckManualThreadProc(const CheckThreadParams* params)
{
    return RunCheck(kManualCheckPolicy, *params);
}
