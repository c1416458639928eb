// The library's message boxes (the refusals, "already in progress"): each is
// registered by its window while it is up, so that the stop routine can end
// it, and none comes up while a stop runs.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

// MessageBoxW on the calling thread with `owner` (may be NULL), registered
// while it is up. Shows nothing (0) while a stop runs, or on a worker that a
// stop has cancelled; a box that a stop meets as it comes up ends at once.
// Otherwise modal: the button that ended it.
int ShowLibraryBox(HWND owner, const platform::WString& text, const platform::WString& caption, UINT style);

// Ends every registered box as its OK button does (posted, so that no wait
// depends on the thread that shows it). For the stop routine, which runs
// with the stopping state set.
void EndLibraryBoxes();
