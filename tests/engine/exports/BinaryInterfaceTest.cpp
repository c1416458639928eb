// The DLL as a host meets it: the names it exports, the DLLs it imports,
// its size, and loading and unloading it over and over.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

#include "tests/support/HandleCount.h"
#include "tests/support/TestEnv.h"

namespace {

// Export and import names read straight from a PE file.
struct PeNames {
    std::vector<std::string> exports;
    std::vector<std::string> imports;
};

PeNames ReadPeNames(const std::wstring& path)
{
    PeNames names;
    const std::string image = testenv::ReadBytes(path);
    if (image.size() < sizeof(IMAGE_DOS_HEADER))
        return names;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image.data() + dos->e_lfanew);
    const auto* sections = IMAGE_FIRST_SECTION(nt);
    auto at = [&](DWORD rva) -> const char* {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& s = sections[i];
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return image.data() + s.PointerToRawData + (rva - s.VirtualAddress);
        }
        return nullptr;
    };
    const IMAGE_DATA_DIRECTORY& exportDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (exportDir.VirtualAddress) {
        const auto* table = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(at(exportDir.VirtualAddress));
        const auto* nameRvas = reinterpret_cast<const DWORD*>(at(table->AddressOfNames));
        for (DWORD i = 0; i < table->NumberOfNames; ++i)
            names.exports.push_back(at(nameRvas[i]));
    }
    const IMAGE_DATA_DIRECTORY& importDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (importDir.VirtualAddress) {
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(importDir.VirtualAddress)); d->Name; ++d) {
            std::string name = at(d->Name);
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            names.imports.push_back(name);
        }
    }
    return names;
}

std::wstring BinDir()
{
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring path(module);
    return path.substr(0, path.find_last_of(L'\\'));
}

const char* const kExports[] = {
    "Set_OnCloseApplication",
    "Set_OnDownloadComplete",
    "Set_OnError",
    "Set_OnNoUpdatesAvailable",
    "Set_OnRunInstall",
    "Set_OnUpdatesAvailable",
    "Set_OnUserChoice",
    "Stats_Add",
    "Stats_Clear",
    "Stats_Send",
    "Stats_UserID",
    "Update_AddLostOfSkippedVersions",
    "Update_Check",
    "Update_CheckManual",
    "Update_ClearLostOfSkippedVersions",
    "Update_Close",
    "Update_DownloadV2",
    "Update_GetEraseSkippedVer",
    "Update_GetHTML",
    "Update_GetHowToInstall",
    "Update_GetIsShowWhatIsNewDlg",
    "Update_GetLanguage",
    "Update_GetLostOfSkippedVersions",
    "Update_GetProxy",
    "Update_GetSendStats",
    "Update_GetTimer",
    "Update_GetVisibleButtons",
    "Update_GetWhenCheckForUpdate",
    "Update_GetXml",
    "Update_GetXmlTag",
    "Update_Init",
    "Update_Install",
    "Update_SetDefault",
    "Update_SetEraseSkippedVer",
    "Update_SetHowToInstall",
    "Update_SetIsShowWhatIsNewDlg",
    "Update_SetLanguage",
    "Update_SetParentWnd",
    "Update_SetProductName",
    "Update_SetProxy",
    "Update_SetSendStats",
    "Update_SetVisibleButtons",
    "Update_SetWhenCheckForUpdate",
    "Update_ShowConfigDlg",
    "Update_ShowUpdateDlg",
    "Update_TimerStart",
    "Update_TimerStop",
};

// What the library may import: parts of the system, nothing of a compiler's
// runtime.
const std::set<std::string> kSystemDlls = {
    "kernel32.dll", "user32.dll", "gdi32.dll",   "advapi32.dll", "msvcrt.dll",  "ole32.dll",
    "oleaut32.dll", "shell32.dll", "shlwapi.dll", "crypt32.dll", "wintrust.dll", "wininet.dll",
    "version.dll",  "psapi.dll",  "comctl32.dll", "gdiplus.dll", "windowscodecs.dll", "msimg32.dll",
};

}  // namespace

TEST(BinaryInterface, ExportsEveryFunctionByItsPlainName)
{
    const PeNames names = ReadPeNames(BinDir() + L"\\VantrelUpdate.dll");
    std::vector<std::string> expected(std::begin(kExports), std::end(kExports));
    std::vector<std::string> actual = names.exports;
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(expected, actual);
    for (const std::string& name : names.exports)
        EXPECT_EQ(std::string::npos, name.find('@')) << name;
}

TEST(BinaryInterface, ImportsOnlySystemDlls)
{
    const PeNames names = ReadPeNames(BinDir() + L"\\VantrelUpdate.dll");
    ASSERT_FALSE(names.imports.empty());
    for (const std::string& dll : names.imports)
        EXPECT_TRUE(kSystemDlls.count(dll)) << dll << " is not part of the system";
}

TEST(BinaryInterface, TheLauncherImportsOnlySystemDlls)
{
    const PeNames names = ReadPeNames(BinDir() + L"\\VantrelLauncher.exe");
    ASSERT_FALSE(names.imports.empty());
    for (const std::string& dll : names.imports)
        EXPECT_TRUE(kSystemDlls.count(dll)) << dll << " is not part of the system";
}

TEST(BinaryInterface, CarriesTheLauncherByteForByte)
{
    HMODULE library = LoadLibraryExW((BinDir() + L"\\VantrelUpdate.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, library);
    const HRSRC found = FindResourceExW(library, L"RT_EXE", MAKEINTRESOURCEW(16019), 1049);
    ASSERT_NE(nullptr, found);
    const HGLOBAL loaded = LoadResource(library, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    const std::string carried(bytes, SizeofResource(library, found));
    FreeLibrary(library);
    const std::string launcher = testenv::ReadBytes(BinDir() + L"\\VantrelLauncher.exe");
    ASSERT_FALSE(launcher.empty());
    EXPECT_TRUE(carried == launcher) << "carried " << carried.size() << " bytes, the launcher has " << launcher.size();
}

// The release build's size: the library, the launcher inside it, stays under
// 700 KB and the launcher under 100 KB with the runtimes linked in. A part of
// the runtime pulled in unnoticed (iostreams, locales, the demangler) breaks
// this at once.
TEST(BinaryInterface, StaysWithinItsSize)
{
#ifndef NDEBUG
    GTEST_SKIP() << "sizes are those of a release build";
#endif
    const size_t library = testenv::ReadBytes(BinDir() + L"\\VantrelUpdate.dll").size();
    const size_t launcher = testenv::ReadBytes(BinDir() + L"\\VantrelLauncher.exe").size();
    ASSERT_NE(0u, library);
    ASSERT_NE(0u, launcher);
    EXPECT_LT(library, 700u * 1024) << "VantrelUpdate.dll";
    EXPECT_LT(launcher, 100u * 1024) << "VantrelLauncher.exe";
}

// Loading and unloading, over and over: the process ends with the handles it
// started with, but for what the static runtime itself leaves at every load,
// which a control DLL built the same way shows.
class LoadUnloadCycles : public ::testing::Test {
protected:
    static constexpr int kCycles = 200;

    // How many handles the cycles leave behind. A few cycles come first: the
    // system opens some things of its own once, at the first and the second
    // use (a registry key of WinINet's, for one).
    template <typename Cycle>
    static size_t HandlesLeftBy(Cycle cycle)
    {
        for (int i = 0; i < 3; ++i)
            cycle();
        const size_t before = testenv::CountProcessHandles();
        for (int i = 0; i < kCycles; ++i)
            cycle();
        const size_t after = testenv::CountProcessHandles();
        return after > before ? after - before : 0;
    }

    static void LibraryCycle(bool initAndClose)
    {
        HMODULE library = LoadLibraryW(L"VantrelUpdate.dll");
        ASSERT_NE(nullptr, library);
        if (initAndClose) {
            using Init = int(WINAPI*)(VARIANT, VARIANT);
            using Close = HRESULT(WINAPI*)();
            auto init = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(library, "Update_Init")));
            auto close = reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(library, "Update_Close")));
            ASSERT_TRUE(init && close);
            EXPECT_EQ(0, init(testenv::TextVariant(L"http://localhost/f/manifest.xml"), testenv::TextVariant(L"1.0")));
            EXPECT_EQ(S_OK, close());
        }
        EXPECT_TRUE(FreeLibrary(library));
        EXPECT_EQ(nullptr, GetModuleHandleW(L"VantrelUpdate.dll"));
    }

    // The library throws nothing on these paths, so the control throws
    // nothing either (a load that threw leaves more behind: the README says
    // how much).
    static void ControlCycle()
    {
        HMODULE control = LoadLibraryW(L"runtime_floor.dll");
        ASSERT_NE(nullptr, control);
        using Touch = int(WINAPI*)(int);
        auto touch = reinterpret_cast<Touch>(reinterpret_cast<void*>(GetProcAddress(control, "RuntimeFloor_Touch")));
        ASSERT_NE(nullptr, touch);
        EXPECT_LT(0, touch(0));
        EXPECT_TRUE(FreeLibrary(control));
        EXPECT_EQ(nullptr, GetModuleHandleW(L"runtime_floor.dll"));
    }

    testenv::ComScope m_com;
};

TEST_F(LoadUnloadCycles, LeaveNoHandleAboveTheRuntimesFloor)
{
    // The count sees a handle come and go, so a leak cannot hide from it.
    const size_t start = testenv::CountProcessHandles();
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(start + 1, testenv::CountProcessHandles());
    CloseHandle(event);
    EXPECT_EQ(start, testenv::CountProcessHandles());

    const size_t floor = HandlesLeftBy([] { ControlCycle(); });
    EXPECT_LE(floor, size_t{kCycles}) << "the runtime's floor grew: more than one handle a load";
    EXPECT_LE(HandlesLeftBy([] { LibraryCycle(false); }), floor) << "loading and unloading alone";
    EXPECT_LE(HandlesLeftBy([] { LibraryCycle(true); }), floor) << "with Update_Init and Update_Close between";
}
