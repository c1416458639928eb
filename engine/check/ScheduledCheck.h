// The scheduled check: the thread the schedule's timer starts when it fires.
#pragma once

#include <memory>
#include <windows.h>

#include "platform/WorkerThread.h"
#include "engine/check/CheckState.h"

// The timer thread's entry point for the check (see ScheduledCheckStart.h):
// fills g_checkParams and starts CheckScheduledThreadProc on a worker of its
// own. Null when the thread cannot be created.
std::shared_ptr<platform::WorkerThread> StartScheduledCheckThread();

// The scheduled check thread's body: the check road with the scheduled
// policy.
DWORD CheckScheduledThreadProc(const CheckThreadParams* params);
