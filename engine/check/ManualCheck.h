// The manual check: Update_CheckManual and its thread.
#pragma once

#include <windows.h>

#include "engine/check/CheckState.h"

// Update_CheckManual, on the host's thread: while the installer launcher
// started last still runs, the box "installer running" (16037); while an
// installation waits for the next launch, the box "update ready" (16040);
// otherwise the manual check thread starts, named by g_pManualCheckThread
// from before it runs until it ends. Starts nothing while a stop runs.
// Never waits.
void CheckManually();

// The manual check thread's body: the check road with the manual policy.
DWORD CheckManualThreadProc(const CheckThreadParams* params);
