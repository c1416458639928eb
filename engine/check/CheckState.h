// Module object of the checks: the guard a check thread holds while it runs.
#pragma once

#include "platform/Sync.h"

extern platform::BusyGuard g_checkMutex;  // a check thread runs
