#include "engine/module/StopRoutine.h"

#include "engine/module/ParentWindow.h"
#include "engine/module/StopState.h"
#include "engine/schedule/Schedule.h"

void StopAllWork()
{
    StopScope stopping;
    StopSchedule();
    DetachParentWindow();
}
