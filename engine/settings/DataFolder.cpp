#include "engine/settings/DataFolder.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/ModulePath.h"

using platform::WString;

namespace {

// The executable's file name, from the process's module path.
WString HostExecutableName()
{
    const WString path = platform::ModuleFilePath();
    return path.substr(path.find_last_of(L'\\') + 1);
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
