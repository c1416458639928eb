// The check schedule: the next check time held in the settings
// (m_timerUpdateVal, UTC) turned into the one-shot timer of g_updateTimer,
// for the check frequency timerUpdate. Nothing repeats by itself: the
// checks store the following time and arm again where their road says so.
#pragma once

// Update_Check: at a launch of the host. With an installation prepared for
// the next launch, the box "update ready" and nothing is armed; otherwise,
// for any frequency but CHECK_NO, the schedule is stopped and armed again
// for the stored next check time (StartSchedule).
void CheckAtLaunch();

// Update_TimerStart: arms the timer for the stored next check time, whatever
// the frequency; a time that is no valid date is due now. While the
// installer launcher started last still runs, the box "installer running"
// instead, and nothing is armed. An arming that still waits is stopped
// first.
void StartSchedule();

// Update_TimerStop, and the schedule's part of every stop: the waiting
// timer thread ends without a check, and the timer thread started last is
// waited for (bounded).
void StopSchedule();

// After the frequency was changed (its callers stop all work first): for
// Daily, Weekly and Monthly stores now plus 1, 7 or 30 days and arms the
// timer; for "On program launch" stores now and arms nothing; any other
// frequency stores nothing and arms nothing.
void RearmSchedule();
