// The process's handles as the system's handle table lists them, for the
// tests that load and unload the library over and over.
#pragma once

#include <cstddef>

namespace testenv {

// The number of handles this process holds now (the extended form of the
// handle table, whose entries carry the whole process id).
// GetProcessHandleCount cannot serve: it answers 0 under Wine.
size_t CountProcessHandles();

}  // namespace testenv
