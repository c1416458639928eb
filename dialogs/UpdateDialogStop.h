// The stop routine's steps for the two update dialogs that run on the check
// threads. Each reaches its dialog through the window the dialog published
// (a window of this process only) and waits a bounded time for an answer,
// so that a dialog thread that is stuck elsewhere cannot hold the stop.
// Each does nothing when its dialog is not up. Any thread, the dialog's
// own included.
#pragma once

#include <windows.h>

#include "dialogs/CloseRequest.h"

// Posts "Install on next launch" (command 7) to the open silent-update
// dialog, so that the update it offers is installed at the next launch.
// True when it was posted.
bool PostInstallOnNextLaunchToSilentDialog();

// Sends the close request to the open silent-update dialog. When the
// command posted before still waits in its queue, the command comes after
// the request and decides (7); otherwise the request does (-1).
void SendCloseRequestToSilentDialog();

// Sends the close request to the open new-version dialog: it ends with the
// choice it holds, remind me later unless a button was pressed.
void SendCloseRequestToNewVersionDialog();

// Sends the close request to `window` when it is a window of this process,
// within `timeout`; true when the window answered.
bool SendCloseRequest(HWND window, DWORD timeout = kDialogStopBound);
