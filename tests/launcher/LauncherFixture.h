// The launcher started as the library starts it: a copy in a folder of its
// own with the publisher hand-over beside it (by default empty: the host
// carries no valid signature), with a signed copy of the fake installer
// under a path with blanks and a Settings.xml of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <windows.h>

#include "tests/support/InstallerFixtures.h"
#include "tests/support/TestEnv.h"

class LauncherTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kInstallerName = L"Setup With Blanks.exe";

    void SetUp() override
    {
        installer = folder.File(kInstallerName);
        testenv::CopyFileOrFail(testenv::InstallerFixture(L"signed"), installer);
        settings = folder.File(L"Settings.xml");
        marker = testenv::MarkerFile(folder.Path(), kInstallerName);
        caption = L"Vantrel Test " +
                  testenv::FromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        launcherPath = folder.File(L"proxy.exe");
        testenv::CopyFileOrFail(testenv::BinFile(L"VantrelLauncher.exe"), launcherPath);
        handOver = folder.File(L"publisher");
        testenv::WriteBytes(handOver, "");
    }

    void WriteHowToInstall2(const char* value)
    {
        testenv::WriteXmlDocument(settings, "Settings", std::string("<HowToInstall2>") + value + "</HowToInstall2>");
    }

    // The launcher with the command line the library gives it, and the
    // product name as its title.
    std::unique_ptr<testenv::ChildProcess> StartLauncher(const std::wstring& hostPid,
                                                         const std::wstring& params = L"/S")
    {
        const std::wstring line = hostPid + L" \"" + settings + L"\" \"" + installer + L"\" \"" + params + L"\"";
        auto started = std::make_unique<testenv::ChildProcess>(launcherPath, line, caption);
        EXPECT_TRUE(started->Started());
        return started;
    }

    bool MarkerWritten(DWORD milliseconds = 10000)
    {
        return testenv::WaitUntil([&] { return testenv::ReadKeyValueFile(marker).complete; }, milliseconds);
    }

    HWND ProgressWindow() { return FindWindowW(nullptr, caption.c_str()); }

    testenv::ScratchFolder folder{L"launcher test"};
    testenv::NamedEvent releaseInstaller;
    std::wstring installer, settings, marker, caption, launcherPath, handOver;
};
