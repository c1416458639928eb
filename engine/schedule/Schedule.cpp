#include "engine/schedule/Schedule.h"

#include "engine/install/Installation.h"
#include "engine/settings/LibSettings.h"
#include "engine/schedule/Clock.h"
#include "engine/schedule/NextCheckTime.h"
#include "engine/schedule/RefusalBox.h"
#include "engine/schedule/UpdateTimer.h"
#include "resources/resource_ids.h"

void CheckAtLaunch()
{
    if (g_settings.Get(&SettingsFields::isRunInstall)) {
        ShowRefusalBox(IDS_MSG_UPDATE_READY);
        return;
    }
    if (g_settings.Get(&SettingsFields::timerUpdate) == CHECK_NO)
        return;
    StopSchedule();
    StartSchedule();
}

void StartSchedule()
{
    if (LastLauncherIsRunning()) {
        ShowRefusalBox(IDS_MSG_INSTALLER_RUNNING);
        return;
    }
    // A stored time that is no valid date (all zero before the first check)
    // is due now.
    const SYSTEMTIME next = g_settings.Get(&SettingsFields::m_timerUpdateVal);
    ULONGLONG due = 0;
    if (!ToTicks(next, due)) {
        SYSTEMTIME now = ScheduleNow();
        if (!ToTicks(now, due))
            due = 0;
    }
    g_updateTimer.Arm(TicksToFileTime(due));
}

void StopSchedule()
{
    g_updateTimer.Stop();
}

void RearmSchedule()
{
    const int frequency = g_settings.Get(&SettingsFields::timerUpdate);
    if (frequency < CHECK_ON_LAUNCH || frequency > CHECK_MONTHLY)
        return;
    g_settings.Set(&SettingsFields::m_timerUpdateVal, NextCheckTimeFrom(frequency, ScheduleNow()));
    if (frequency != CHECK_ON_LAUNCH)
        StartSchedule();
}
