// Full paths of loaded modules.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

namespace platform {

// The full path of `module` (null: the process's executable), however long;
// empty when it cannot be read.
WString ModuleFilePath(HMODULE module = nullptr);

}  // namespace platform
