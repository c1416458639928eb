// Update_ShowConfigDlg: the settings dialog, shown on the host's thread.
#pragma once

// Shows the settings dialog modally on the calling thread, owned by the
// host window given with Update_SetParentWnd, else by the calling thread's
// active window (which is disabled meanwhile). When the user saved a new
// check frequency, stops all work and arms the schedule for it. Returns at
// once, showing nothing, while the dialog is already open or a stop runs.
// Settings.xml is not written here.
void ShowConfigDialog();
