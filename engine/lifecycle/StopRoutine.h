// The stop routine: cancels whatever the library does in the background, so
// that the host can close the library or change the check frequency with no
// worker of the library still acting. Run by Update_Close before it saves,
// and by every accepted frequency change before the schedule is armed anew.
#pragma once

#include <windows.h>

// How long the routine waits for each of the workers it names (the
// scheduled check, the manual check, the download with its progress
// window, the statistics thread), one after the other, and then for all the
// others together.
const DWORD kStopWaitMs = 2000;

// StopAllWork, on a host thread (or on a worker, from inside a host
// callback: then it does not wait for that thread). Always returns: at once
// when nothing runs, else within kStopWaitMs for each named worker that
// does not end and kStopWaitMs for all the others, plus kDialogStopBound
// for each open update dialog (and a given-up download's progress window)
// that does not answer, and the time the schedule's own stop takes:
// - while it runs nothing new starts (no fetch, download, box, dialog or
//   timer), and every worker running now is marked cancelled;
// - the schedule is stopped; the manifest, download and statistics fetches
//   are aborted (marked, then their handles closed once); the library's
//   message boxes are ended;
// - the workers are waited for in this order, letting sent messages
//   through: the scheduled check, the manual check, the download (whose
//   own thread closes its progress window), the statistics thread, then
//   the rest; one whose wait runs out (a named one at once, the others at
//   the end) is marked abandoned: it keeps the module loaded until it ends
//   and does nothing visible on the way (a download thread held inside a
//   platform call has its progress window closed by the stop, within
//   kDialogStopBound);
// - the host window is let go of, and last of all the schedule is stopped
//   again, so that no timer a worker armed survives the stop.
// Writes no settings.
void StopAllWork();
