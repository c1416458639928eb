// The message with which the stop routine ends the library's update dialogs
// (UpdateDialogStop.h sends it), and how long it waits for their answer.
#pragma once

#include <windows.h>

// WM_USER+1: ends the silent-update dialog with -1 and the new-version
// dialog with the choice it holds (2 while no button was pressed).
const UINT WM_CLOSE_REQUEST = WM_USER + 1;

// The longest a stop waits for one dialog to answer.
const DWORD kDialogStopBound = 2000;
