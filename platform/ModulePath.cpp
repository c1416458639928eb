#include "platform/ModulePath.h"

#include <vector>

namespace platform {

WString ModuleFilePath(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return WString();
        if (length < buffer.size())
            return WString(buffer.data(), length);
        if (buffer.size() >= 32768)
            return WString();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
