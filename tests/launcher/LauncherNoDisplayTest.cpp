// The launcher where no window can be created (no X display): the
// installer must still run, not stay suspended. Run with DISPLAY unset
// (VT_NO_DISPLAY=1 for tests/harness/wine-run.sh).
#include "tests/launcher/LauncherFixture.h"

using namespace testenv;

TEST_F(LauncherTest, WithoutADisplayTheInstallerStillRuns)
{
    WriteHowToInstall2("0");
    FakeInstallerEnv env(folder.Path(), releaseInstaller.Name());
    ASSERT_TRUE(Env(L"DISPLAY").empty()) << "run this program without an X display";
    auto launcher = StartLauncher(L"0");
    ASSERT_TRUE(MarkerWritten()) << "the installer stayed suspended";
    EXPECT_EQ(nullptr, ProgressWindow());
    releaseInstaller.Set();
    EXPECT_TRUE(launcher->WaitForExit());
    EXPECT_EQ(0u, launcher->ExitCode());
}
