// Module objects of the checks: the guard a check thread holds while it
// runs, the parameter record of both check threads, and the manual check's
// thread.
#pragma once

#include "platform/Sync.h"
#include "platform/WorkerSlot.h"

class CLibSettings;
class CLibProxy;

// The parameter of both check threads: always (g_settings, g_proxy). Filled
// by each start just before the thread starts; the thread works on its own
// copy, since the next start rewrites the global.
struct CheckThreadParams {
    CLibSettings* pSettings;
    CLibProxy* pProxy;
};

extern platform::BusyGuard g_checkMutex;          // a check thread runs
extern CheckThreadParams g_checkParams;           // filled by every start of a check thread
extern platform::WorkerSlot g_pManualCheckThread;  // the manual check thread started last, while it runs
