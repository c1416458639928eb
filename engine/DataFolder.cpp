#include "DataFolder.h"

#include <shlobj.h>
#include <vector>
#include <windows.h>

using platform::WString;

namespace {

// The executable's file name, from the process's module path.
WString HostExecutableName()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return WString();
        if (length < buffer.size()) {
            const WString path(buffer.data(), length);
            const size_t slash = path.find_last_of(L'\\');
            return slash == WString::npos ? path : path.substr(slash + 1);
        }
        if (buffer.size() >= 32768)
            return WString();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

WString DataFilePath(const wchar_t* fileName)
{
    wchar_t common[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common);
    WString folder = WString(common) + L"\\Vantrel";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + HostExecutableName();
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + fileName;
}
