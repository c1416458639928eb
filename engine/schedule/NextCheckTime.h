// The next check time for a check frequency.
#pragma once

#include <windows.h>

// `now` in whole seconds, plus exactly 1, 7 or 30 days on the UTC time line
// for CHECK_DAILY, CHECK_WEEKLY and CHECK_MONTHLY; `now` itself for any
// other frequency. A `now` that is no valid time comes back unchanged.
SYSTEMTIME NextCheckTimeFrom(int frequency, const SYSTEMTIME& now);

// Fills *out with the next check time for `frequency`, counted from the
// schedule's clock, records it as the timer block's due time, and returns
// `out`. The caller stores it into m_timerUpdateVal.
SYSTEMTIME* NextCheckTime(int frequency, SYSTEMTIME* out);
