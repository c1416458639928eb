// Update_Close and FreeLibrary while the network holds the library's work:
// a download trickling in with its progress window, a download whose server
// went silent after the head, a manifest that redirects to itself. The
// close returns within its bound with the window gone and reports nothing;
// the library unloads at FreeLibrary, or, when a thread of it is still held
// inside the platform, as soon as the platform lets that thread go; and no
// request reaches the server once the close has returned.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <windows.h>

#include "include/VantrelUpdate.h"
#include "engine/lifecycle/StopRoutine.h"
#include "tests/support/InstallerFixtures.h"
#include "tests/support/RequestLog.h"
#include "tests/support/TestEnv.h"

namespace {

using testenv::Export;

std::atomic<int> g_errors{0};
std::atomic<int> g_completions{0};

void WINAPI CountError(DWORD, void*)
{
    ++g_errors;
}

void WINAPI CountCompletion(VARIANT path, VARIANT, void*)
{
    VariantClear(&path);
    ++g_completions;
}

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(className) != L"#32770")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The progress dialog: the one dialog this program shows.
HWND ProgressDialog()
{
    HWND found = nullptr;
    EnumWindows(&FindOwnDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool LibraryLoaded()
{
    return GetModuleHandleW(L"VantrelUpdate.dll") != nullptr;
}

using testenv::HttpUrl;

// A file of this program's own at /d/NAME.
std::wstring Serve(const std::wstring& name, const std::string& bytes)
{
    const std::wstring unique = L"close-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    testenv::WriteServedFile(unique, bytes);
    return L"/d/" + unique;
}

// The library loaded and initialised, with the host's callbacks counted.
class Library {
public:
    explicit Library(const std::wstring& manifestUrl) : m_module(LoadLibraryW(L"VantrelUpdate.dll"))
    {
        g_errors = 0;
        g_completions = 0;
        if (!m_module)
            return;
        Export<void(WINAPI*)(VantrelOnError, void*)>(m_module, "Set_OnError")(&CountError, nullptr);
        Export<void(WINAPI*)(VantrelOnDownloadComplete, void*)>(m_module, "Set_OnDownloadComplete")(&CountCompletion,
                                                                                                     nullptr);
        Export<int(WINAPI*)(VARIANT, VARIANT)>(m_module, "Update_Init")(testenv::TextVariant(manifestUrl),
                                                                        testenv::TextVariant(L"1.0"));
    }
    ~Library()
    {
        if (m_module)
            FreeLibrary(m_module);
    }

    bool Loaded() const { return m_module != nullptr; }
    bool Download(const std::wstring& url, const std::wstring& folder, bool showProgress)
    {
        return Export<VantrelBool(WINAPI*)(VARIANT, VARIANT, VantrelBool)>(m_module, "Update_DownloadV2")(
                   testenv::TextVariant(url), testenv::TextVariant(folder), showProgress) != 0;
    }
    void CheckManually() { Export<void(WINAPI*)()>(m_module, "Update_CheckManual")(); }
    // Update_Close, timed.
    DWORD Close()
    {
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(S_OK, Export<HRESULT(WINAPI*)()>(m_module, "Update_Close")());
        return static_cast<DWORD>(GetTickCount64() - start);
    }
    void Free()
    {
        EXPECT_TRUE(FreeLibrary(m_module));
        m_module = nullptr;
    }

private:
    HMODULE m_module;
};

// A download through the library with its progress window, served with a
// misbehaviour, and Update_Close while it runs.
class CloseDuringDownload : public ::testing::Test {
    testenv::ComScope m_com;

protected:
    // Starts it and waits until the window is up and the file has been made
    // (the server has answered with its length).
    void StartShown(const std::wstring& label, const std::wstring& misbehaviour)
    {
        m_folder.reset(new testenv::ScratchFolder(L"close-" + label));
        m_file = m_folder->File(L"close-" + std::to_wstring(GetCurrentProcessId()) + L"-" + label + L".exe");
        const std::wstring url = HttpUrl(L"/b/" + misbehaviour + Serve(label + L".exe", std::string(6000, 'x')));
        m_library.reset(new Library(HttpUrl(L"/d/none.xml")));
        ASSERT_TRUE(m_library->Loaded());
        ASSERT_TRUE(m_library->Download(url, m_folder->Path(), true));
        ASSERT_TRUE(testenv::WaitUntil([&] { return (m_dialog = ProgressDialog()) != nullptr; }));
        ASSERT_TRUE(testenv::WaitUntil([&] { return testenv::FileExists(m_file); }));
    }
    // Update_Close within `bound`, the window gone with it, nothing told.
    void CloseWithin(const char* what, DWORD bound)
    {
        const DWORD took = m_library->Close();
        std::printf("Update_Close during %s: %lu ms\n", what, took);
        EXPECT_LT(took, bound);
        EXPECT_FALSE(IsWindow(m_dialog)) << "the progress window is still there";
        EXPECT_EQ(0, g_errors.load());
        EXPECT_EQ(0, g_completions.load());
    }

    // The folder goes after the library, which may hold its file.
    std::unique_ptr<testenv::ScratchFolder> m_folder;
    std::unique_ptr<Library> m_library;
    std::wstring m_file;
    HWND m_dialog = nullptr;
};

}  // namespace

TEST_F(CloseDuringDownload, ATricklingDownloadEndsWithTheCloseAndTheLibraryUnloads)
{
    StartShown(L"trickle", L"trickle_ms=10");
    CloseWithin("a trickling download", kStopWaitMs + 1500);
    m_library->Free();
    EXPECT_FALSE(LibraryLoaded()) << "a thread of the library kept it loaded";
}

// The server sends the head, then nothing: the download's thread is held
// inside the platform, which closing its handles does not interrupt. The
// close gives up on it, closes its window all the same and reports
// nothing; the thread keeps the library loaded until the platform lets it
// go (at its receive time-out), and does nothing visible then either; nor
// does it write a body that comes after the close.
TEST_F(CloseDuringDownload, AStalledDownloadIsGivenUpOnWithItsWindowClosed)
{
    StartShown(L"stall", L"stall_after=0");
    CloseWithin("a stalled download", 2 * kStopWaitMs + 1500);
    const ULONGLONG freed = GetTickCount64();
    m_library->Free();
    EXPECT_TRUE(testenv::WaitUntil([] { return !LibraryLoaded(); }, 120000)) << "the library never unloaded";
    std::printf("the library stayed loaded %llu ms after FreeLibrary\n", GetTickCount64() - freed);
    EXPECT_EQ(0, g_errors.load());
    EXPECT_EQ(0, g_completions.load());
}

TEST_F(CloseDuringDownload, ABodyThatComesAfterTheCloseIsNotWritten)
{
    const std::wstring resume = L"resume-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring resumeFile = testenv::Env(L"VT_STATE_DIR") + L"\\dyn\\" + resume;
    testenv::RemoveFile(resumeFile);
    StartShown(L"resume", L"stall_after=0;resume=" + resume);
    CloseWithin("a stalled download", 2 * kStopWaitMs + 1500);
    m_library->Free();
    testenv::WriteBytes(resumeFile, "");
    EXPECT_TRUE(testenv::WaitUntil([] { return !LibraryLoaded(); }, 120000)) << "the library never unloaded";
    EXPECT_EQ(0, g_errors.load());
    EXPECT_EQ(0, g_completions.load());
    EXPECT_EQ(std::string(), testenv::ReadBytes(m_file)) << "written after the close";
    testenv::RemoveFile(resumeFile);
}

// A manifest that redirects to itself, slowly: the check's fetch ends with
// the close, the library unloads at FreeLibrary, and the server is asked
// nothing more.
TEST(CloseDuringTransfer, ARedirectLoopEndsWithTheClose)
{
    testenv::ComScope com;
    const std::string probe = "probe=" + std::to_string(GetCurrentProcessId()) + "-loop";
    testenv::RequestLog log;
    Library library(HttpUrl(L"/b/delay_ms=300;location=@SELF@/d/none.xml?" + testenv::FromUtf8(probe)));
    ASSERT_TRUE(library.Loaded());
    library.CheckManually();
    ASSERT_TRUE(testenv::WaitUntil([&] { return log.Count(probe) >= 2; }));

    const DWORD took = library.Close();
    std::printf("Update_Close during a redirect loop: %lu ms\n", took);
    EXPECT_LT(took, kStopWaitMs + 1500);
    const size_t asked = log.Count(probe);
    library.Free();
    EXPECT_FALSE(LibraryLoaded()) << "a thread of the library kept it loaded";
    // Longer than three hops take: a request still made would show by now.
    Sleep(1000);
    EXPECT_EQ(asked, log.Count(probe)) << "requests went on after Update_Close";
    EXPECT_EQ(0, g_errors.load());
}
