// The schedule's exports: thin wrappers around the check schedule.
#include "include/VantrelUpdate.h"
#include "platform/ExportBarrier.h"
#include "engine/schedule/Schedule.h"

extern "C" {

void WINAPI Update_Check(void)
{
    platform::Guarded([] { CheckAtLaunch(); });
}

void WINAPI Update_TimerStart(void)
{
    platform::Guarded([] { StartSchedule(); });
}

void WINAPI Update_TimerStop(void)
{
    platform::Guarded([] { StopSchedule(); });
}

}  // extern "C"
