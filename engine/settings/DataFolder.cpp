#include "engine/settings/DataFolder.h"

#include <atomic>
#include <shlobj.h>

#include "platform/ModulePath.h"

using platform::WString;

namespace {

HRESULT QueryCommonDataFolder(WString& folder)
{
    wchar_t common[MAX_PATH] = L"";
    const HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common);
    if (hr != S_OK)
        return FAILED(hr) ? hr : HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    folder = common;
    return S_OK;
}

std::atomic<CommonDataFolderQuery> g_commonDataFolderQuery{&QueryCommonDataFolder};

// A drive path (C:\...) or a share (\\server\share...). A relative or empty
// path would put the files wherever the current folder or drive happens to be.
bool IsFullPath(const WString& path)
{
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    const bool share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || share;
}

// The executable's file name, from the process's module path; empty when
// the path cannot be read.
WString HostExecutableName()
{
    const WString path = platform::ModuleFilePath();
    const size_t slash = path.find_last_of(L'\\');
    return slash == WString::npos ? WString() : path.substr(slash + 1);
}

}  // namespace

CommonDataFolderQuery ReplaceCommonDataFolderQuery(CommonDataFolderQuery query)
{
    return g_commonDataFolderQuery.exchange(query ? query : &QueryCommonDataFolder);
}

WString DataFilePath(const wchar_t* fileName)
{
    WString common;
    if (g_commonDataFolderQuery.load()(common) != S_OK || !IsFullPath(common))
        return WString();
    const WString host = HostExecutableName();
    if (host.empty())
        return WString();
    while (common.back() == L'\\')
        common.pop_back();
    WString folder = common + L"\\Vantrel";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + host;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + fileName;
}
