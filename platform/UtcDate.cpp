#include "platform/UtcDate.h"

#include <oleauto.h>

namespace platform {

SYSTEMTIME NowUtc()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    return now;
}

bool ToOleDate(const SYSTEMTIME& time, double& date)
{
    SYSTEMTIME copy = time;
    double value = 0;
    if (!SystemTimeToVariantTime(&copy, &value))
        return false;
    SYSTEMTIME back{};
    if (!VariantTimeToSystemTime(value, &back))
        return false;
    if (back.wYear != time.wYear || back.wMonth != time.wMonth || back.wDay != time.wDay ||
        back.wHour != time.wHour || back.wMinute != time.wMinute || back.wSecond != time.wSecond)
        return false;
    // Milliseconds play no part: the conversion drops them, so two times in
    // the same second compare equal.
    date = value;
    return true;
}

}  // namespace platform
