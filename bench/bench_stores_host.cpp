// How the two stores' adds grow with what they hold, as a host sees them
// through VantrelUpdate.dll, for scripts/bench-stores.sh:
//
//   bench_stores_host.exe [rounds]   (default 21)
//
// For each store and each size (empty, 1,000 and 10,000 entries) the file is
// written directly with that many entries, one add lets the library read it,
// and then `rounds` adds are timed one by one (each at one entry more); the
// median counts. Also the read of the skipped versions at the same sizes.
// Prints the medians, and each add's ratio to its cost on the empty store
// against the goals (at most 3x at 1,000, 10x at 10,000). Exit code 0 when
// every call succeeded, whatever the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <windows.h>
#include <shlobj.h>

#include "include/VantrelUpdate.h"

namespace {

using AddVersion = VantrelBool(WINAPI*)(VARIANT);
using GetVersions = void(WINAPI*)(SAFEARRAY**);
using AddRecord = VantrelBool(WINAPI*)(VARIANT, VARIANT);

template <typename Function>
Function Export(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

VARIANT Text(const std::wstring& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

// The library's data folder for this program: common application data,
// Vantrel, the executable's file name.
std::wstring DataFile(const wchar_t* name)
{
    wchar_t common[MAX_PATH] = {};
    wchar_t module[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common);
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    const std::wstring exe(module);
    return std::wstring(common) + L"\\Vantrel" + exe.substr(exe.find_last_of(L'\\')) + L"\\" + name;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Version(int i)
{
    return "1." + std::to_string(i / 100) + "." + std::to_string(i % 100);
}

void WriteSkippedVersions(int count)
{
    std::string bytes = "<?xml version='1.0' encoding='utf-8'?>\r\n<SkippedVersions>";
    for (int i = 0; i < count; ++i)
        bytes += "<ver>" + Version(i) + "</ver>";
    WriteFileBytes(DataFile(L"SkippedVersions.xml"), bytes + "</SkippedVersions>\r\n");
}

void WriteStatistics(int count)
{
    std::string bytes = "<?xml version='1.0' encoding='utf-8'?>\r\n<Statistics>";
    for (int i = 0; i < count; ++i)
        bytes += "<Node><tag>launch</tag><val>" + Version(i) + "</val></Node>";
    WriteFileBytes(DataFile(L"Statistics.xml"), bytes + "</Statistics>\r\n");
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of `rounds` timed calls of `call`, in milliseconds; false in
// `ok` when any call failed.
template <typename Call>
double MedianMs(int rounds, bool& ok, Call&& call)
{
    std::vector<double> took;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ok = call(i) && ok;
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        took.push_back(elapsed.count());
    }
    return Median(took);
}

const int kSizes[] = {0, 1000, 10000};
const double kGoals[] = {1.0, 3.0, 10.0};

void Report(const char* name, const double (&ms)[3], bool withGoals)
{
    std::printf("%-32s", name);
    for (int i = 0; i < 3; ++i)
        std::printf("  %6d: %7.2f ms", kSizes[i], ms[i]);
    std::printf("\n%-32s", "  ratio to the empty store");
    for (int i = 1; i < 3; ++i) {
        const double ratio = ms[i] / ms[0];
        std::printf("  %6d: %6.1fx", kSizes[i], ratio);
        if (withGoals)
            std::printf(" (goal %.0fx: %s)", kGoals[i], ratio <= kGoals[i] ? "met" : "missed");
    }
    std::printf("\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int rounds = argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 21;
    if (rounds < 1)
        return 1;
    CoInitialize(nullptr);
    HMODULE library = LoadLibraryW(L"VantrelUpdate.dll");
    if (!library)
        return 1;
    const auto addVersion = Export<AddVersion>(library, "Update_AddLostOfSkippedVersions");
    const auto getVersions = Export<GetVersions>(library, "Update_GetLostOfSkippedVersions");
    const auto addRecord = Export<AddRecord>(library, "Stats_Add");
    if (!addVersion || !getVersions || !addRecord)
        return 1;

    bool ok = true;
    double versionAdd[3];
    double versionRead[3];
    double recordAdd[3];
    for (int s = 0; s < 3; ++s) {
        const int size = kSizes[s];
        WriteSkippedVersions(size);
        ok = addVersion(Text(L"9.9.first")) && ok;  // the library reads the file written here
        versionAdd[s] =
            MedianMs(rounds, ok, [&](int i) { return addVersion(Text(L"9.9." + std::to_wstring(i))) != 0; });
        versionRead[s] = MedianMs(rounds, ok, [&](int) {
            SAFEARRAY* list = nullptr;
            getVersions(&list);
            LONG upper = -1;
            const bool whole = list && SafeArrayGetUBound(list, 1, &upper) == S_OK && upper == size + rounds;
            if (list)
                SafeArrayDestroy(list);
            return whole;
        });

        WriteStatistics(size);
        ok = addRecord(Text(L"bench"), Text(L"first")) && ok;
        recordAdd[s] = MedianMs(rounds, ok, [&](int i) {
            return addRecord(Text(L"bench"), Text(std::to_wstring(i))) != 0;
        });
    }
    DeleteFileW(DataFile(L"SkippedVersions.xml").c_str());
    DeleteFileW(DataFile(L"Statistics.xml").c_str());

    std::printf("medians of %d calls each, by the entries stored:\n", rounds);
    Report("Stats_Add", recordAdd, true);
    Report("Update_AddLostOfSkippedVersions", versionAdd, true);
    Report("Update_GetLostOfSkippedVersions", versionRead, false);
    FreeLibrary(library);
    CoUninitialize();
    return ok ? 0 : 2;
}
