// How the schedule's timer thread starts the scheduled check: through one
// entry point, the start of the scheduled check's thread, which tests
// replace to watch the schedule fire.
#pragma once

#include <atomic>
#include <memory>

#include "platform/WorkerSlot.h"
#include "platform/WorkerThread.h"

// Starts the scheduled check on a worker thread of its own and gives that
// thread (null when none was started). Called on the timer thread, with the
// timer block's lock held: it must start the check and return, not wait for
// it.
using ScheduledCheckStart = std::shared_ptr<platform::WorkerThread> (*)();

// Makes `start` the entry point (nullptr: none) and gives back the one used
// before. With no entry point, a timer that fires starts nothing. At load it
// is StartScheduledCheckThread: the check lies above the schedule, so the
// module objects' file, which sees both, sets it (g_scheduledCheckStart).
ScheduledCheckStart SetScheduledCheckStart(ScheduledCheckStart start);

// Starts the scheduled check through the entry point, keeping its thread in
// g_hScheduledCheckThread, where the stop routine waits for it.
void StartScheduledCheck();

// The scheduled check thread started last.
extern platform::WorkerSlot g_hScheduledCheckThread;
// The entry point itself (a module object, constant-initialised).
extern std::atomic<ScheduledCheckStart> g_scheduledCheckStart;
