// The stop routine: ends whatever the library does in the background, so
// that the host can close the library or the check frequency can change
// without a worker of the library still running.
#pragma once

// Runs on a host thread (Update_Close, Update_SetWhenCheckForUpdate, and a
// frequency changed in the settings dialog). While it runs nothing new is
// started; when it returns the schedule is stopped and the host window is
// detached. Settings are not written here.
void StopAllWork();
