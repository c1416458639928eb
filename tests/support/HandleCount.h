// The process's handles as its own handle table holds them, for the tests
// that load and unload the library over and over.
#pragma once

#include <cstddef>

namespace testenv {

// The number of handles this process holds now, found by asking the system
// about each handle value in turn.
// GetProcessHandleCount cannot serve: it answers 0 under Wine. Nor can the
// system-wide handle list (NtQuerySystemInformation with
// SystemHandleInformation or its extended form): Wine's server walks every
// process's table for it and crashes when one of them is empty, as the table
// of a process that is just starting is, which ends every program of the
// prefix that runs meanwhile.
size_t CountProcessHandles();

}  // namespace testenv
