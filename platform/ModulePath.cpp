/*
 * Finds this module from a code address inside it, and reads module paths into a buffer that grows
 * until they fit.
 */
#include "platform/ModulePath.h"

#include <vector>

namespace platform {

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

WString ModuleFilePath(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return WString();
        // A truncated path returns the full buffer size, so 260 of 260 means retry with 520.
        if (length < buffer.size())
            return WString(buffer.data(), length);
        // Doubling from 260 makes 33280 the last size tried.
        if (buffer.size() >= 32768)
            return WString();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
