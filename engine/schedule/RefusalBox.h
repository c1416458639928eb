// The message boxes by which the schedule and the checks refuse to start:
// an update that waits for a restart, an installer launcher that still runs.
#pragma once

#include <windows.h>

// Shows the string-table text `textId` (IDS_MSG_UPDATE_READY,
// IDS_MSG_INSTALLER_RUNNING) in the settings language, with the product
// name as caption, MB_OK and the information icon, owned by the calling
// thread's active window (none when it has none). Modal: returns once the
// user has closed it. Shows nothing while a stop runs.
void ShowRefusalBox(UINT textId);
