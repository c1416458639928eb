// Loaded modules: the one that holds this code, and their full paths.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

namespace platform {

// The full path of `module` (null: the process's executable), however long;
// empty when it cannot be read.
WString ModuleFilePath(HMODULE module = nullptr);

// The module that holds this code (the library, or a program the platform
// layer is linked into). No reference is taken.
HMODULE ThisModule();

}  // namespace platform
