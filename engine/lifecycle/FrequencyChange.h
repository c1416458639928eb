// A new check frequency from the host: it stops all work, so it lies beside
// the stop routine, above the schedule that it re-arms.
#pragma once

// Update_SetWhenCheckForUpdate after its type check: stops all work (the
// stop routine), stores `frequency` (any value), then, unless an
// installation waits for the next launch (isRunInstall) or a reminder is
// pending (manualCheckLater), RearmSchedule.
void ChangeCheckFrequency(int frequency);
