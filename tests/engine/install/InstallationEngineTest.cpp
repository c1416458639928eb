// The installation's inner parts, inside this test program: the launcher
// written out, the record of the launcher started last, and the cases in
// which nothing may be handed over.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/InstallerFixtures.h"
#include "tests/support/LauncherCleanup.h"
#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/host/Callbacks.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/SkippedVersions.h"
#include "engine/install/Installation.h"
#include "engine/install/LauncherFile.h"

using namespace testenv;

namespace {

int g_closeCalls;
std::vector<DWORD> g_errors;

void WINAPI CountClose(void*)
{
    ++g_closeCalls;
}

void WINAPI RecordError(DWORD code, void*)
{
    g_errors.push_back(code);
}

class InstallationEngineTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        g_closeCalls = 0;
        g_errors.clear();
        Set_OnCloseApplication(CountClose, nullptr);
        Set_OnError(RecordError, nullptr);
    }
    void TearDown() override
    {
        Set_OnCloseApplication(nullptr, nullptr);
        Set_OnError(nullptr, nullptr);
        SettingsFixture::TearDown();
    }
};

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

}  // namespace

TEST_F(InstallationEngineTest, ArgumentsOfAnotherTypeDoNothingAndAreCleared)
{
    CountingUnknown object;
    Update_Install(object.Holder(), TextVariant(L"/S"));
    Update_Install(TextVariant(InstallerFixture(L"signed")), IntVariant(1));
    EXPECT_EQ(1, object.References()) << "the refused VARIANT was not cleared";
    EXPECT_EQ(0, g_closeCalls);
    EXPECT_TRUE(g_errors.empty());
}

// (A proxy.exe planted in the temporary folder itself is the installation
// test's: it runs whole installations.)
TEST_F(InstallationEngineTest, TheLauncherIsWrittenWholeIntoANewFolderEachTimeAndHeldUntilStarted)
{
    const std::string launcherBytes = ReadBytes(BinFile(L"VantrelLauncher.exe"));
    ASSERT_FALSE(launcherBytes.empty());

    // The first one is not started yet: the second one's clean-up must not
    // take it away. The first is told no publisher, the second one.
    std::string name = PublisherName(L"codesign");
    CERT_NAME_BLOB publisher{static_cast<DWORD>(name.size()), reinterpret_cast<BYTE*>(name.data())};
    DWORD error = 1;
    LauncherHold firstHeld;
    LauncherHold secondHeld;
    const std::wstring first = ExtractProxy(nullptr, error, firstHeld);
    EXPECT_EQ(0u, error);
    const std::wstring second = ExtractProxy(&publisher, error, secondHeld);
    EXPECT_EQ(0u, error);
    for (const std::wstring& path : {first, second}) {
        EXPECT_EQ(TempFolder(), FolderOf(FolderOf(path)) + L"\\") << Narrow(path);
        EXPECT_EQ(L"\\proxy.exe", path.substr(path.find_last_of(L'\\'))) << Narrow(path);
        EXPECT_TRUE(ReadBytes(path) == launcherBytes) << Narrow(path);
        EXPECT_FALSE(DeleteFileW(path.c_str())) << "a launcher not yet started can be deleted: " << Narrow(path);
        const std::wstring handOver = FolderOf(path) + L"\\publisher";
        EXPECT_FALSE(DeleteFileW(handOver.c_str())) << "its publisher can be deleted: " << Narrow(path);
    }
    bool exists = false;
    EXPECT_EQ("", ReadBytes(FolderOf(first) + L"\\publisher", &exists));
    EXPECT_TRUE(exists) << "no hand-over beside the launcher";
    EXPECT_TRUE(ReadBytes(FolderOf(second) + L"\\publisher") == name);
    EXPECT_NE(FolderOf(first), FolderOf(second));
    firstHeld = LauncherHold();
    secondHeld = LauncherHold();
    RemoveLauncher(first);
    RemoveLauncher(second);
}

namespace {

// A folder under the temporary folder named as the library names its
// launcher folders, with whatever the test puts in it; removed at the end.
class LeftLauncherFolder {
public:
    LeftLauncherFolder()
    {
        static unsigned sequence;
        wchar_t digits[17];
        swprintf(digits, 17, L"%08X%08X", static_cast<unsigned>(GetCurrentProcessId()), ++sequence);
        m_path = TempFolder() + L"VantrelLauncher-" + digits;
    }
    explicit LeftLauncherFolder(const std::wstring& name) : m_path(TempFolder() + name) {}
    ~LeftLauncherFolder()
    {
        for (const wchar_t* file : {L"proxy.exe", L"publisher", L"notes.txt"})
            RemoveFile(File(file));
        RemoveDirectoryW(m_path.c_str());
    }
    LeftLauncherFolder(const LeftLauncherFolder&) = delete;
    LeftLauncherFolder& operator=(const LeftLauncherFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring File(const wchar_t* name) const { return m_path + L"\\" + name; }
    // The folder with a copy of the fake installer as its proxy.exe and a
    // publisher hand-over beside it. With `held`, the copy is kept from
    // deletion until `held` lets go, as the library keeps a launcher it has
    // not started yet (other test programs that write launchers clean up
    // meanwhile).
    void Create(bool withLauncher = true, platform::UniqueHandle* held = nullptr)
    {
        ASSERT_TRUE(CreateDirectoryW(m_path.c_str(), nullptr)) << Narrow(m_path);
        WriteBytes(File(L"publisher"), "");
        if (!withLauncher)
            return;
        const std::string bytes = ReadBytes(BinFile(L"fake_installer.exe"));
        const std::wstring launcher = File(L"proxy.exe");
        platform::UniqueHandle writer(
            CreateFileW(launcher.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(writer.Valid()) << Narrow(launcher);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(writer.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        if (held)
            held->Reset(CreateFileW(launcher.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    }

private:
    std::wstring m_path;
};

}  // namespace

TEST_F(InstallationEngineTest, ANewLauncherRemovesTheFoldersEarlierLaunchesLeft)
{
    LeftLauncherFolder ended, ended2, running, withOtherFiles, empty, otherName(L"VantrelLauncher-mine"), link;
    platform::UniqueHandle runningHeld;
    ended.Create();
    ended2.Create();
    running.Create(true, &runningHeld);
    withOtherFiles.Create();
    WriteBytes(withOtherFiles.File(L"notes.txt"), "not the library's");
    empty.Create(false);  // perhaps a launch under way that has not written its file yet
    otherName.Create();
    ScratchFolder target(L"launcher link target");
    CopyFileOrFail(BinFile(L"fake_installer.exe"), target.File(L"proxy.exe"));
    ASSERT_TRUE(MakeDirectoryLink(link.Path(), target.Path()));

    ScratchFolder markers(L"left launcher");
    NamedEvent release;
    FakeInstallerEnv env(markers.Path(), release.Name());
    ChildProcess runningLauncher(running.File(L"proxy.exe"), L"proxy.exe");
    ASSERT_TRUE(runningLauncher.Started());
    runningHeld.Reset();  // running now: that alone must keep it

    DWORD error = 1;
    LauncherHold held;
    const std::wstring written = ExtractProxy(nullptr, error, held);
    ASSERT_EQ(0u, error);
    held = LauncherHold();

    EXPECT_FALSE(FileExists(ended.Path()));
    EXPECT_FALSE(FileExists(ended2.Path()));
    EXPECT_TRUE(FileExists(running.File(L"proxy.exe"))) << "a running launcher was taken away";
    EXPECT_TRUE(FileExists(running.File(L"publisher"))) << "a running launcher's publisher was taken away";
    EXPECT_TRUE(runningLauncher.Running());
    EXPECT_FALSE(FileExists(withOtherFiles.File(L"proxy.exe")));
    EXPECT_EQ("not the library's", ReadBytes(withOtherFiles.File(L"notes.txt")));
    EXPECT_TRUE(FileExists(empty.File(L"publisher"))) << "a launch under way lost its publisher";
    EXPECT_TRUE(FileExists(otherName.File(L"proxy.exe"))) << "a folder of another name was touched";
    EXPECT_TRUE(FileExists(target.File(L"proxy.exe"))) << "the link was followed";
    EXPECT_TRUE(FileExists(written)) << "the new launcher was removed";

    RemoveDirectoryLink(link.Path());
    release.Set();
    EXPECT_TRUE(runningLauncher.WaitForExit());
    RemoveLauncher(written);
}

TEST_F(InstallationEngineTest, TheLauncherCountsAsRunningOnlyWhileItRuns)
{
    ScratchFolder folder(L"engine install");
    const std::wstring installer = folder.File(L"Setup.exe");
    CopyFileOrFail(InstallerFixture(L"signed"), installer);

    // The launcher waits for this process, so it runs until it is ended here.
    LauncherCleanup cleanup;
    Update_Install(TextVariant(installer), TextVariant(L"/S"));
    ASSERT_EQ(1, g_closeCalls);
    const std::wstring launcher = LastLauncher().path;
    const DWORD pid = LastLauncher().pid;
    ASSERT_NE(0u, pid);
    EXPECT_TRUE(IsProxyProcessRunning(launcher));
    EXPECT_TRUE(LastLauncherIsRunning());

    // The id alone or the path alone is not enough.
    EXPECT_FALSE(IsProxyProcessRunning(BinFile(L"VantrelLauncher.exe")));
    {
        NamedEvent release;
        FakeInstallerEnv env(folder.Path(), release.Name());
        ChildProcess other(BinFile(L"fake_installer.exe"), L"fake_installer.exe");
        ASSERT_TRUE(other.Started());
        g_proxyPid.store(other.Id());
        EXPECT_FALSE(IsProxyProcessRunning(launcher));
        g_proxyPid.store(pid);
    }

    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(nullptr, process);
    TerminateProcess(process, 0);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 10000));
    CloseHandle(process);
    EXPECT_FALSE(IsProxyProcessRunning(launcher));
    EXPECT_FALSE(LastLauncherIsRunning());
}

// A launcher that was written but could not be started does not replace
// the one started before, which still waits to install: its path would be
// paired with the earlier launcher's id, and the running launcher hidden.
TEST_F(InstallationEngineTest, ALaunchThatFailsLeavesThePairOfTheLauncherThatRuns)
{
    ScratchFolder folder(L"engine install");
    const std::wstring installer = folder.File(L"Setup.exe");
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    LauncherCleanup cleanup;
    Update_Install(TextVariant(installer), TextVariant(L"/S"));
    ASSERT_EQ(1, g_closeCalls);
    const LauncherIdentity running = LastLauncher();
    ASSERT_TRUE(LastLauncherIsRunning());

    // A temporary folder so deep that the launcher's path is longer than
    // MAX_PATH: Wine creates the folder and writes the file, and then starts
    // no program from there.
    std::wstring deep = folder.Path();
    while (deep.size() < 220) {
        deep += L"\\deeper-and-deeper";
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    {
        ScopedEnv temporary(L"TMP", deep);
        ScopedEnv temp(L"TEMP", deep);
        Update_Install(TextVariant(installer), TextVariant(L"/S"));
    }
    ASSERT_EQ(1u, g_errors.size()) << "the second launch did not fail";
    EXPECT_EQ(1, g_closeCalls);
    EXPECT_EQ(running.path, LastLauncher().path);
    EXPECT_EQ(running.pid, LastLauncher().pid);
    EXPECT_TRUE(LastLauncherIsRunning());
}

TEST_F(InstallationEngineTest, NothingIsHandedOverWhenTheClearedFlagCannotBeSaved)
{
    ScratchFolder folder(L"engine install");
    const std::wstring installer = folder.File(L"Setup.exe");
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    WriteSettings("<installFilePath>" + Narrow(installer) + "</installFilePath><isRunInstall>1</isRunInstall>");
    // Readable, but not replaceable: the save of the cleared flag fails.
    HANDLE held = CreateFileW(settingsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const std::wstring pathBefore = LastLauncher().path;
    const DWORD pidBefore = LastLauncher().pid;
    LauncherCleanup cleanup;

    EXPECT_EQ(0, Update_Init(TextVariant(L"http://localhost/f/manifest.xml"), TextVariant(L"1.0")));
    CloseHandle(held);
    EXPECT_EQ(installer, g_settings.Get(&SettingsFields::installFilePath)) << "the file was not read";
    EXPECT_FALSE(g_settings.Get(&SettingsFields::isRunInstall)) << "the flag stays cleared for the next save";
    EXPECT_EQ(pathBefore, LastLauncher().path) << "a launcher was written";
    EXPECT_EQ(pidBefore, LastLauncher().pid) << "a launcher was started";
    EXPECT_EQ(0, g_closeCalls);
}

TEST_F(InstallationEngineTest, ClearsTheSkippedVersionsOnlyWhenConfigured)
{
    ScratchFolder folder(L"engine install");
    const std::wstring installer = folder.File(L"Setup.exe");
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    for (const bool erase : {false, true}) {
        ASSERT_EQ(S_OK, g_skippedVersions.Clear());
        ASSERT_EQ(S_OK, g_skippedVersions.Add(L"1.5"));
        ASSERT_EQ(S_OK, g_skippedVersions.Add(L"2.0"));
        g_settings.Set(&SettingsFields::isEraseSkippedVer, erase);
        LauncherCleanup cleanup;
        const int closeCallsBefore = g_closeCalls;
        Update_Install(TextVariant(installer), TextVariant(L""));
        EXPECT_EQ(closeCallsBefore + 1, g_closeCalls);
        std::vector<WString> versions;
        ASSERT_EQ(S_OK, g_skippedVersions.Read(versions));
        const std::vector<WString> expected = erase ? std::vector<WString>() : std::vector<WString>{L"1.5", L"2.0"};
        EXPECT_EQ(expected, versions)
            << "isEraseSkippedVer " << erase;
    }

    // An installer that is not started leaves the list as it was.
    const std::wstring untrusted = folder.File(L"Untrusted.exe");
    CopyFileOrFail(InstallerFixture(L"untrusted"), untrusted);
    ASSERT_EQ(S_OK, g_skippedVersions.Add(L"3.0"));
    g_settings.Set(&SettingsFields::isEraseSkippedVer, true);
    Update_Install(TextVariant(untrusted), TextVariant(L""));
    std::vector<WString> versions;
    ASSERT_EQ(S_OK, g_skippedVersions.Read(versions));
    EXPECT_EQ(std::vector<WString>{L"3.0"}, versions);
    g_skippedVersions.Clear();
}

TEST_F(InstallationEngineTest, AClearingOfTheSkippedVersionsThatFailsIsReported)
{
    ScratchFolder folder(L"engine install");
    const std::wstring installer = folder.File(L"Setup.exe");
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    ASSERT_EQ(S_OK, g_skippedVersions.Clear());
    ASSERT_EQ(S_OK, g_skippedVersions.Add(L"1.5"));
    g_settings.Set(&SettingsFields::isEraseSkippedVer, true);
    {
        // Another program holds the list: it can be neither read nor replaced.
        const std::wstring list = DataFile(L"SkippedVersions.xml");
        HANDLE held = CreateFileW(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        LauncherCleanup cleanup;
        Update_Install(TextVariant(installer), TextVariant(L""));
        CloseHandle(held);
    }
    EXPECT_EQ(std::vector<DWORD>{ERROR_SHARING_VIOLATION}, g_errors);
    EXPECT_EQ(1, g_closeCalls) << "the launcher runs: the host is still asked to exit";
    std::vector<WString> versions;
    ASSERT_EQ(S_OK, g_skippedVersions.Read(versions));
    EXPECT_EQ(std::vector<WString>{L"1.5"}, versions);
    g_skippedVersions.Clear();
}
