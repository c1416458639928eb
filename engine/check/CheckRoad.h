// The road of a check, from the manifest to the user's choice and what it
// does. The manual and the scheduled check run this same road; a small
// policy gives the four points where the scheduled check differs.
#pragma once

#include <windows.h>

#include "platform/WorkerSlot.h"
#include "engine/check/CheckState.h"

struct CheckPolicy {
    // Before the versions are compared, an offered version equal to the last
    // one in the skipped list (compared case-sensitively) is passed over:
    // OnNoUpdatesAvailable, and the schedule goes on.
    bool passOverLastSkipped;
    // With automatic download on (isShowNewVersionDlg) and an offered major
    // number not above the installed one, the installer is downloaded without
    // asking and the silent-update dialog then asks what to do with it.
    bool offerSilentRoad;
    // Remind me later: true sets the reminder that the next Update_Init
    // resolves and stops the schedule; false keeps the schedule going (for
    // Daily, Weekly and Monthly), with "No" first turned into "Daily".
    bool remindAtNextLaunch;
    // The slot that names the check's thread while it runs; the check lets
    // go of it at its end when it still names this thread. Null when only
    // the starter holds the thread.
    platform::WorkerSlot* threadSlot;
};

// The manual check: Update_CheckManual, and Update_Init's pending reminder.
extern const CheckPolicy kManualCheckPolicy;
// The scheduled check, started when the schedule's timer fires.
extern const CheckPolicy kScheduledCheckPolicy;

// A whole check on the calling thread, a check thread of its own (it holds
// g_checkMutex throughout and runs the host's callbacks, the dialogs and the
// waits for its download). Always 0.
DWORD RunCheck(const CheckPolicy& policy, const CheckThreadParams& params);
