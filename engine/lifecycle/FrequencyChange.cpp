#include "engine/lifecycle/FrequencyChange.h"

#include "engine/lifecycle/StopRoutine.h"
#include "engine/schedule/Schedule.h"
#include "engine/settings/LibSettings.h"

void ChangeCheckFrequency(int frequency)
{
    StopAllWork();
    g_settings.Set(&SettingsFields::timerUpdate, frequency);
    if (!g_settings.Get(&SettingsFields::isRunInstall) && !g_settings.Get(&SettingsFields::manualCheckLater))
        RearmSchedule();
}
