// The DLL closed and unloaded while it still works: a check under way when
// the host calls Update_Close and FreeLibrary, twenty times in one process.
// The stop ends the check, or gives up on it and leaves it the module,
// which it keeps loaded until it ends; nothing crashes either way, and the
// cycles leave no more handles than a control DLL built with the same
// static runtime leaves by being loaded and unloaded as often.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "include/VantrelUpdate.h"
#include "tests/support/HandleCount.h"
#include "tests/support/InstallerFixtures.h"
#include "tests/support/TestEnv.h"

namespace {

using Init = int(WINAPI*)(VARIANT, VARIANT);
using Close = HRESULT(WINAPI*)();
using Start = void(WINAPI*)();

using testenv::Export;

// A manifest served after `delayMs`: a check that reads it is still in its
// fetch for that long.
std::wstring SlowManifestUrl(int delayMs)
{
    const std::wstring dyn = testenv::Env(L"VT_STATE_DIR") + L"\\dyn";
    CreateDirectoryW(dyn.c_str(), nullptr);
    const std::wstring name = L"unload-" + std::to_wstring(GetCurrentProcessId()) + L".xml";
    testenv::WriteBytes(dyn + L"\\" + name,
                        "<?xml version=\"1.0\"?><Vantrel><product_name>Unload</product_name>"
                        "<current_version>1.0</current_version></Vantrel>");
    return L"http://localhost:" + std::to_wstring(testenv::Port(L"VT_HTTP_PORT")) + L"/b/delay_ms=" +
           std::to_wstring(delayMs) + L"/d/" + name;
}

// Load, initialise, start a manual check (its fetch under way), close,
// unload. `delayMs` below the stop's wait: the check ends within it.
void CycleWithCheck(int delayMs)
{
    HMODULE library = LoadLibraryW(L"VantrelUpdate.dll");
    ASSERT_NE(nullptr, library);
    auto init = Export<Init>(library, "Update_Init");
    auto check = Export<Start>(library, "Update_CheckManual");
    auto close = Export<Close>(library, "Update_Close");
    ASSERT_TRUE(init && check && close);
    EXPECT_EQ(0, init(testenv::TextVariant(SlowManifestUrl(delayMs)), testenv::TextVariant(L"1.0")));
    check();
    Sleep(50);  // the check is in its fetch
    EXPECT_EQ(S_OK, close());
    EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace

// The runtime's own share of `cycles` loads: the control DLL's.
size_t RuntimeFloor(int cycles)
{
    auto cycle = [] {
        HMODULE control = LoadLibraryW(L"runtime_floor.dll");
        ASSERT_NE(nullptr, control);
        auto touch = Export<int(WINAPI*)(int)>(control, "RuntimeFloor_Touch");
        ASSERT_NE(nullptr, touch);
        EXPECT_LT(0, touch(0));
        EXPECT_TRUE(FreeLibrary(control));
    };
    cycle();
    const size_t before = testenv::CountProcessHandles();
    for (int i = 0; i < cycles; ++i)
        cycle();
    const size_t after = testenv::CountProcessHandles();
    return after > before ? after - before : 0;
}

TEST(UnloadWithWork, ACheckEndedByTheStopLetsTheLibraryUnload)
{
    testenv::ComScope com;
    const int cycles = 20;
    const size_t floor = RuntimeFloor(cycles);
    for (int i = 0; i < 5; ++i)
        CycleWithCheck(300);  // what the system opens once, at its first uses
    const size_t before = testenv::CountProcessHandles();
    for (int i = 0; i < cycles; ++i) {
        SCOPED_TRACE(i);
        CycleWithCheck(300);
        EXPECT_EQ(nullptr, GetModuleHandleW(L"VantrelUpdate.dll")) << "a worker kept the library loaded";
    }
    const size_t after = testenv::CountProcessHandles();
    // Beyond the runtime's share, a leak of one handle a cycle would show as
    // 20; the system opens the odd handle once, at some later use (measured:
    // one, with 20 cycles as with 40), which the slack of two allows.
    const size_t systemOnce = 2;
    EXPECT_LE(after > before ? after - before : 0, floor + systemOnce)
        << "handles before " << before << ", after " << after << ", the runtime's floor " << floor;
}

TEST(UnloadWithWork, ACheckTheStopGaveUpOnKeepsTheLibraryUntilItEnds)
{
    testenv::ComScope com;
    CycleWithCheck(4000);
    EXPECT_NE(nullptr, GetModuleHandleW(L"VantrelUpdate.dll")) << "unloaded under a running worker";
    EXPECT_TRUE(testenv::WaitUntil([] { return GetModuleHandleW(L"VantrelUpdate.dll") == nullptr; }, 15000))
        << "the worker did not let the library go when it ended";
    // And loaded again afterwards, as new.
    CycleWithCheck(300);
    EXPECT_EQ(nullptr, GetModuleHandleW(L"VantrelUpdate.dll"));
}
