// UTC times as SYSTEMTIME records and OLE automation dates.
#pragma once

#include <windows.h>

namespace platform {

// Half a second, in days: two times closer than this count as equal.
constexpr double kHalfSecondInDays = 5.787037037037037e-6;

SYSTEMTIME NowUtc();

// A SYSTEMTIME is a valid date only when it converts to an automation date
// and back to the same year, month, day, hour, minute and second. (The
// conversion alone accepts an all-zero record, day 0 and February 31.)
bool ToOleDate(const SYSTEMTIME& time, double& date);

}  // namespace platform
