// The next check time as Update_GetTimer shows it to the host.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

// `utc` in the local time of the current time zone, with the daylight-saving
// rule of that date, as "hour:minute:second day/month/year" in plain
// decimal numbers (9 h 5 min 0 s on 7 March 2026: "9:5:0 7/3/2026"). A time
// that is no valid date, or that the zone cannot convert, is shown as
// stored (all zero: "0:0:0 0/0/0").
platform::WString NextCheckTimeText(const SYSTEMTIME& utc);
