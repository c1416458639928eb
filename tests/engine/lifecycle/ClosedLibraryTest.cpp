// The library after Update_Close, as a careless host meets it through the
// DLL: a settings dialog still open on one of its threads while another
// closes the library, then saved with a new frequency. What it saved stays
// in memory (a later Update_Close writes it); nothing starts or is armed for
// it, and the library unloads at FreeLibrary.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>
#include <tlhelp32.h>

#include "include/VantrelUpdate.h"
#include "resources/resource_ids.h"
#include "tests/support/InstallerFixtures.h"
#include "tests/support/TestEnv.h"

namespace {

using testenv::Export;

// The threads of this process now.
size_t CountThreads()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// EnumThreadWindows: the settings dialog into *(HWND*)found.
BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM found)
{
    if (IsWindowVisible(window) && GetDlgItem(window, IDC_CHECK_FREQUENCY)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI ShowSettingsDialog(void* showDialog)
{
    reinterpret_cast<void(WINAPI*)()>(showDialog)();
    return 0;
}

std::wstring TimerText(void(WINAPI* getTimer)(VARIANT*, VARIANT*))
{
    VARIANT when;
    VARIANT next;
    VariantInit(&when);
    VariantInit(&next);
    getTimer(&when, &next);
    const std::wstring text = next.vt == VT_BSTR ? std::wstring(next.bstrVal, SysStringLen(next.bstrVal)) : L"";
    VariantClear(&next);
    return text;
}

}  // namespace

TEST(ClosedLibrary, ASettingsDialogSavedAfterUpdateCloseStartsNothingAndTheLibraryUnloads)
{
    testenv::ComScope com;
    HMODULE library = LoadLibraryW(L"VantrelUpdate.dll");
    ASSERT_NE(nullptr, library);
    // In the data folder the library made when it loaded.
    const std::wstring settingsPath = testenv::DataFile(L"Settings.xml");
    testenv::WriteXmlDocument(settingsPath, "Settings", "<timerUpdate>0</timerUpdate>");
    const auto init = Export<int(WINAPI*)(VARIANT, VARIANT)>(library, "Update_Init");
    const auto close = Export<HRESULT(WINAPI*)()>(library, "Update_Close");
    const auto showDialog = Export<void(WINAPI*)()>(library, "Update_ShowConfigDlg");
    const auto getFrequency = Export<void(WINAPI*)(VARIANT*)>(library, "Update_GetWhenCheckForUpdate");
    const auto getTimer = Export<void(WINAPI*)(VARIANT*, VARIANT*)>(library, "Update_GetTimer");
    const auto timerStart = Export<void(WINAPI*)()>(library, "Update_TimerStart");
    ASSERT_TRUE(init && close && showDialog && getFrequency && getTimer && timerStart);
    ASSERT_EQ(0, init(testenv::TextVariant(L"http://localhost/f/manifest.xml"), testenv::TextVariant(L"1.0")));
    const std::wstring timerBefore = TimerText(getTimer);

    // The host's thread shows the dialog; the test's thread closes the
    // library meanwhile, as another thread of the host would.
    DWORD hostId = 0;
    HANDLE host = CreateThread(nullptr, 0, &ShowSettingsDialog, reinterpret_cast<void*>(showDialog), 0, &hostId);
    ASSERT_NE(nullptr, host);
    HWND dialog = nullptr;
    EXPECT_TRUE(testenv::WaitUntil([&] {
        EnumThreadWindows(hostId, &FindSettingsDialog, reinterpret_cast<LPARAM>(&dialog));
        return dialog != nullptr;
    }, 30000));
    ASSERT_NE(nullptr, dialog) << "no settings dialog";
    EXPECT_EQ(S_OK, close());
    const std::string written = testenv::ReadBytes(settingsPath);
    EXPECT_NE(std::string::npos, written.find("<timerUpdate>0</timerUpdate>")) << written;
    const size_t threadsWithDialog = CountThreads();

    // Daily, saved.
    HWND frequency = GetDlgItem(dialog, IDC_CHECK_FREQUENCY);
    SendMessageW(frequency, CB_SETCURSEL, CHECK_DAILY, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CHECK_FREQUENCY, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(frequency));
    SendMessageW(GetDlgItem(dialog, IDC_SAVE), BM_CLICK, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(host, 30000)) << "the dialog did not end";
    CloseHandle(host);

    // Stored in memory; no schedule stamped or armed for it.
    VARIANT stored;
    VariantInit(&stored);
    getFrequency(&stored);
    EXPECT_EQ(VT_I4, stored.vt);
    EXPECT_EQ(CHECK_DAILY, stored.lVal);
    EXPECT_EQ(timerBefore, TimerText(getTimer)) << "the next check time was stamped";
    timerStart();  // a timer asked for by the host is not armed either
    // A download asked for is refused before it writes anything into the
    // settings that the later Update_Close saves.
    const auto download = Export<VantrelBool(WINAPI*)(VARIANT, VARIANT, VantrelBool)>(library, "Update_DownloadV2");
    ASSERT_TRUE(download);
    EXPECT_FALSE(download(testenv::TextVariant(L"http://localhost/f/after-close/setup.exe"),
                          testenv::TextVariant(L"C:\\after-close"), false));
    EXPECT_LT(CountThreads(), threadsWithDialog) << "a thread came up in place of the host's";
    EXPECT_EQ(written, testenv::ReadBytes(settingsPath)) << "Settings.xml was written after Update_Close";
    // Only a later Update_Close writes it.
    EXPECT_EQ(S_OK, close());
    const std::string rewritten = testenv::ReadBytes(settingsPath);
    EXPECT_NE(std::string::npos, rewritten.find("<timerUpdate>2</timerUpdate>")) << rewritten;
    EXPECT_EQ(std::string::npos, rewritten.find("after-close")) << rewritten;
    EXPECT_EQ(timerBefore, TimerText(getTimer));

    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(nullptr, GetModuleHandleW(L"VantrelUpdate.dll")) << "a worker keeps the library loaded";
    testenv::RemoveFile(settingsPath);
}
