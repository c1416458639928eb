// Installation as a host meets it: a host process (tests/tools/fake_host.c)
// loads the library and calls Update_Install, or Update_Init with an
// installation prepared in Settings.xml; the test decides when the host
// ends and watches the installer (tests/tools/fake_installer.c) start.
#include <gtest/gtest.h>

#include <memory>
#include <windows.h>
#include <wintrust.h>

#include "tests/support/InstallerFixtures.h"
#include "tests/support/TestEnv.h"

using namespace testenv;

namespace {

// WriteSettings puts this name into Settings.xml, and the swap test looks for it again as the
// title of the launcher's message box, so both uses must share one constant.
const wchar_t kProductName[] = L"Vantrel Install Test";

// The tests compare codes with the host's report as text, so the spelling must match:
// ERROR_FILE_NOT_FOUND, which is 2, becomes 0x00000002.
std::string Hex(DWORD code)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// One run of the fake host: started in a mode, its report, and its end.
class HostRun {
public:
    // `program`: the fake host to run; by default the unsigned one.
    HostRun(const wchar_t* mode, const std::wstring& resultPath,
            const std::wstring& program = BinFile(L"fake_host.exe"))
        : m_resultPath(resultPath)
    {
        // Result() takes the first complete report it finds at this path, so one left by an
        // earlier run must go before the host starts; the two runs of the planted launcher test
        // share host.txt.
        RemoveFile(resultPath);
        m_process = std::make_unique<ChildProcess>(
            program, std::wstring(L"fake_host.exe ") + mode + L" \"" + resultPath + L"\" " + m_exit.Name());
        EXPECT_TRUE(m_process->Started());
    }

    // The host's report, once it has made its calls.
    KeyValueFile Result()
    {
        // The host reports while it is still running, so this is called before End(). A timeout is
        // recorded as a failure, but the test goes on with whatever could be read.
        EXPECT_TRUE(WaitUntil([&] { return ReadKeyValueFile(m_resultPath).complete; })) << "the host did not report";
        return ReadKeyValueFile(m_resultPath);
    }

    // Lets the host exit and waits for it; the time it ended.
    ULONGLONG End()
    {
        // The host stays until the event is set, and the exit time is read after the wait because
        // a running process has none yet. Tests compare it with the "started" time in the
        // installer's marker.
        m_exit.Set();
        EXPECT_TRUE(m_process->WaitForExit());
        return m_process->ExitTime();
    }

private:
    std::wstring m_resultPath;
    NamedEvent m_exit;
    // Created in the constructor's body and not in its initializer list, so that the old report is
    // gone before the host runs. Being declared after m_exit, it is also destroyed before the
    // event.
    std::unique_ptr<ChildProcess> m_process;
};

class InstallationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The blanks make quoting visible: a command line that lost the quotes around the path
        // would no longer match the expected text.
        installer = folder.File(L"Setup With Blanks.exe");
        marker = MarkerFile(folder.Path(), L"Setup With Blanks.exe");
    }
    // The settings lie in the fake host's data folder, outside the scratch folders, and would
    // otherwise reach the next test.
    void TearDown() override { RemoveFile(FakeHostSettingsPath()); }

    // Settings.xml of the host, with the product name and these elements.
    void WriteSettings(const std::string& children)
    {
        // The elements go in as they are; nothing is escaped here, so callers pass well-formed
        // XML.
        WriteFakeHostSettings("<ProductName>" + Narrow(kProductName) + "</ProductName>" + children);
    }

    bool MarkerWritten(DWORD milliseconds = 10000)
    {
        // Returns as soon as the marker is complete. A test that expects no start has to sit out
        // the whole time, which is why such tests pass 300 or 0 instead of the default ten
        // seconds.
        return WaitUntil([&] { return ReadKeyValueFile(marker).complete; }, milliseconds);
    }

    // The fake host to run: the unsigned one, or a copy signed by publisher
    // A, in a folder of its own beside a copy of the library (which it
    // loads from its own folder). Its data folder is the same.
    std::wstring HostProgram(bool signedByA)
    {
        if (!signedByA)
            return BinFile(L"fake_host.exe");
        CopyFileOrFail(BinFile(L"VantrelUpdate.dll"), hostFolder.File(L"VantrelUpdate.dll"));
        CopyFileOrFail(InstallerFixture(L"host-a"), hostFolder.File(L"fake_host.exe"));
        return hostFolder.File(L"fake_host.exe");
    }

    ScratchFolder folder{L"installation test"};
    ScratchFolder hostFolder{L"signed host"};
    NamedEvent releaseInstaller;
    // Initialised from folder and releaseInstaller, so it has to stay declared below them.
    FakeInstallerEnv installerEnv{folder.Path(), releaseInstaller.Name()};
    std::wstring installer, marker;
};

// The result has no trailing backslash, so callers add their own: C:\a\b.xml gives C:\a. A text
// without a backslash comes back whole.
std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

// The launcher the host had started when it was told to exit: a proxy.exe
// in a folder of its own directly under the temporary folder.
void ExpectPrivateLauncher(const std::string& launcher)
{
    const std::string temp = Narrow(TempFolder());
    // The 10 is the length of "\proxy.exe", so at least one character must be left for the
    // folder's name: a proxy.exe directly in the temporary folder adds just 9 and fails. The check
    // also keeps the substr below within the text. A failed ASSERT leaves this helper, not the
    // calling test.
    ASSERT_GT(launcher.size(), temp.size() + 10) << launcher;
    EXPECT_EQ(0, _strnicmp(temp.c_str(), launcher.c_str(), temp.size())) << launcher;
    const std::string rest = launcher.substr(temp.size());
    // A rest of ab12\proxy.exe gives \proxy.exe from its first backslash on; a deeper
    // ab\cd\proxy.exe would give \cd\proxy.exe and fail.
    EXPECT_EQ("\\proxy.exe", rest.substr(rest.find('\\'))) << launcher;
    EXPECT_EQ(std::string::npos, rest.find('\\', rest.find('\\') + 1)) << launcher;
}

struct TrustCase {
    const char* name;
    const wchar_t* fixture;  // nullptr: no installer at the path
    DWORD error;
};

// InstallationTest is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class UntrustedInstaller : public InstallationTest, public ::testing::WithParamInterface<TrustCase> {};

}  // namespace

TEST_P(UntrustedInstaller, StartsNothingReportsWhyAndKeepsTheHost)
{
    const TrustCase& c = GetParam();
    if (c.fixture)
        CopyFileOrFail(InstallerFixture(c.fixture), installer);
    WriteSettings("<HowToInstall2>1</HowToInstall2>");
    // The host inherits its environment when it is created, so these variables have to be set
    // before the HostRun line.
    ScopedEnv path(L"VT_HOST_INSTALLER", installer);
    ScopedEnv params(L"VT_HOST_PARAMS", L"/S");

    HostRun host(L"install", folder.File(L"host.txt"));
    const KeyValueFile result = host.Result();
    EXPECT_EQ("0", result.Get("close_called")) << "the host was told to exit";
    // Comparing whole lists checks that the error is reported exactly once, as well as its code.
    EXPECT_EQ(std::vector<std::string>{Hex(c.error)}, result.All("error"));
    EXPECT_TRUE(result.All("child").empty()) << "a launcher was started: " << result.Get("child");
    host.End();
    // Looked at after the host has ended, because a launcher holds the installer back until then
    // and an earlier look would prove nothing.
    EXPECT_FALSE(MarkerWritten(300));
}

// The TRUST_E_ and CERT_E_ constants are negative HRESULTs, which braces refuse to narrow to a
// DWORD, hence the casts; ERROR_FILE_NOT_FOUND is a small positive constant and needs none.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, UntrustedInstaller,
    ::testing::Values(TrustCase{"Unsigned", L"unsigned", static_cast<DWORD>(TRUST_E_NOSIGNATURE)},
                      TrustCase{"Tampered", L"tampered", static_cast<DWORD>(TRUST_E_BAD_DIGEST)},
                      TrustCase{"UntrustedRoot", L"untrusted", static_cast<DWORD>(CERT_E_UNTRUSTEDROOT)},
                      TrustCase{"NoCodeSigningPurpose", L"noeku", static_cast<DWORD>(CERT_E_WRONG_USAGE)},
                      TrustCase{"Missing", nullptr, ERROR_FILE_NOT_FOUND}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return info.param.name; });

TEST_F(InstallationTest, ATrustedInstallerRunsOnceTheHostHasExitedWithItsParametersExactly)
{
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    WriteSettings("<HowToInstall2>1</HowToInstall2>");
    // Mixes quotes, blanks and a bare option. The marker's command is compared as one text, so
    // dropping or re-quoting a part would show.
    const std::wstring parameters = L"/S /D=\"C:\\Program Files\\Vantrel Test\" --quiet";
    ScopedEnv path(L"VT_HOST_INSTALLER", installer);
    ScopedEnv params(L"VT_HOST_PARAMS", parameters);

    HostRun host(L"install", folder.File(L"host.txt"));
    const KeyValueFile result = host.Result();
    EXPECT_TRUE(result.All("error").empty()) << result.Get("error");
    EXPECT_EQ("1", result.Get("close_called"));
    // Update_Install makes the close call on the thread that called it; the manual check at the
    // end of this file expects the opposite.
    EXPECT_EQ("1", result.Get("close_on_caller_thread"));
    ExpectPrivateLauncher(result.Get("launcher_at_close"));

    EXPECT_FALSE(MarkerWritten(300)) << "the installer started while the host still ran";
    const ULONGLONG hostEnded = host.End();
    // An ASSERT, because without a marker there would be no "started" text for std::stoull to
    // convert.
    ASSERT_TRUE(MarkerWritten());
    const KeyValueFile m = ReadKeyValueFile(marker);
    EXPECT_EQ(Narrow(L"\"" + installer + L"\" " + parameters), m.Get("command"));
    EXPECT_GE(std::stoull(m.Get("started")), hostEnded);
    releaseInstaller.Set();
}

namespace {

struct SwapCase {
    const char* name;
    bool hostSignedByA;
    const wchar_t* swappedIn;  // the fixture put in the installer's place
    DWORD error;
};

class SwappedInstaller : public InstallationTest, public ::testing::WithParamInterface<SwapCase> {};

}  // namespace

// The launcher checks again once the host has gone, by the same rules: the
// signature, and for a signed host the publisher the library handed it.
TEST_P(SwappedInstaller, WhileTheHostExitsIsRefusedByTheLauncher)
{
    const SwapCase& c = GetParam();
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    WriteSettings("<HowToInstall2>1</HowToInstall2>");
    ScopedEnv path(L"VT_HOST_INSTALLER", installer);
    ScopedEnv params(L"VT_HOST_PARAMS", L"/S");

    HostRun host(L"install", folder.File(L"host.txt"), HostProgram(c.hostSignedByA));
    const KeyValueFile result = host.Result();
    ASSERT_EQ("1", result.Get("close_called"));
    const DWORD launcherPid = static_cast<DWORD>(std::stoul(result.Get("child_pid")));
    // The moment is the point of the test: the library has already accepted the signed file and
    // the launcher is waiting for the host, so it is the launcher's own check that has to catch
    // the new file.
    CopyFileOrFail(InstallerFixture(c.swappedIn), installer);
    host.End();

    HWND box = nullptr;
    // #32770 is the window class of Windows dialogs, message boxes included. The lambda stores the
    // handle, so box is the window found by the poll that succeeded.
    ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowW(L"#32770", kProductName)) != nullptr; }));
    EXPECT_EQ(LauncherErrorText(c.error), MessageBoxText(box));
    // Works like a click on OK. The launcher stays alive while its box is open, so this has to
    // come before the wait for its exit.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitForProcessExit(launcherPid));
    EXPECT_FALSE(MarkerWritten(0)) << "the swapped installer ran";
}

// An unsigned host would run the second case's file, as the HostPublisher table shows, so its
// refusal tests the publisher rule and not the signature.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SwappedInstaller,
    ::testing::Values(SwapCase{"ForAnUnsignedOne", false, L"unsigned", static_cast<DWORD>(TRUST_E_NOSIGNATURE)},
                      SwapCase{"ForAnotherPublishersOne", true, L"publisher-b",
                               static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED)}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return info.param.name; });

namespace {

struct PublisherCase {
    const char* name;
    bool hostSignedByA;
    const wchar_t* installer;  // the fixture installed
    bool prepared;             // handed over by Update_Init, else by Update_Install
    bool runs;
};

class HostPublisher : public InstallationTest, public ::testing::WithParamInterface<PublisherCase> {};

}  // namespace

// A host signed by publisher A runs only installers that A signed, on both
// roads; an unsigned host runs any trusted installer.
TEST_P(HostPublisher, DecidesWhichTrustedInstallerRuns)
{
    const PublisherCase& c = GetParam();
    // c.installer is the name of a fixture, while installer is the fixture class's path to which
    // it is copied.
    CopyFileOrFail(InstallerFixture(c.installer), installer);
    if (c.prepared)
        WriteSettings("<installFilePath>" + Narrow(installer) +
                      "</installFilePath><installFilePathParams>/S</installFilePathParams>"
                      "<isRunInstall>1</isRunInstall><HowToInstall2>1</HowToInstall2>");
    else
        WriteSettings("<HowToInstall2>1</HowToInstall2>");
    ScopedEnv path(L"VT_HOST_INSTALLER", installer);
    ScopedEnv params(L"VT_HOST_PARAMS", L"/S");

    HostRun host(c.prepared ? L"init" : L"install", folder.File(L"host.txt"), HostProgram(c.hostSignedByA));
    const KeyValueFile result = host.Result();
    EXPECT_EQ(c.runs ? 1u : 0u, result.All("child").size()) << "launchers: " << result.Get("child");
    if (c.prepared) {
        EXPECT_EQ(c.runs ? "1" : "0", result.Get("result"));
        // On this road a refusal shows in the result alone; Update_Install, in the other branch,
        // reports an error code.
        EXPECT_TRUE(result.All("error").empty()) << result.Get("error");
        // The flag is cleared whether the installer was accepted or refused, so the next
        // Update_Init does not find the same preparation again.
        EXPECT_NE(std::string::npos, ReadBytes(FakeHostSettingsPath()).find("<isRunInstall>0</isRunInstall>"));
    } else {
        EXPECT_EQ(c.runs ? "1" : "0", result.Get("close_called"));
        // The close call and the error exclude each other: an accepted installer gives
        // close_called 1 and no error, a refused one gives 0 and exactly this code.
        const std::vector<std::string> expected =
            c.runs ? std::vector<std::string>() : std::vector<std::string>{Hex(TRUST_E_SUBJECT_NOT_TRUSTED)};
        EXPECT_EQ(expected, result.All("error"));
    }
    host.End();
    if (c.runs) {
        ASSERT_TRUE(MarkerWritten());
        EXPECT_EQ(Narrow(L"\"" + installer + L"\" /S"), ReadKeyValueFile(marker).Get("command"));
        releaseInstaller.Set();
    } else {
        EXPECT_FALSE(MarkerWritten(0)) << "a refused installer ran";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, HostPublisher,
    ::testing::Values(PublisherCase{"SignedHostInstallsItsOwnPublishers", true, L"signed", false, true},
                      PublisherCase{"SignedHostHandsOverItsOwnPublishers", true, L"signed", true, true},
                      PublisherCase{"SignedHostRefusesToInstallAnotherPublishers", true, L"publisher-b", false, false},
                      PublisherCase{"SignedHostDropsAnotherPublishersPrepared", true, L"publisher-b", true, false},
                      PublisherCase{"UnsignedHostInstallsAnyTrustedOne", false, L"publisher-b", false, true}),
    [](const ::testing::TestParamInfo<PublisherCase>& info) { return info.param.name; });

TEST_F(InstallationTest, EveryLaunchWritesAFreshLauncherAndNeverStartsAPlantedOne)
{
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    WriteSettings("<HowToInstall2>1</HowToInstall2>");
    ScopedEnv path(L"VT_HOST_INSTALLER", installer);
    ScopedEnv params(L"VT_HOST_PARAMS", L"");
    // A program waiting where the launcher would once have been written.
    const std::wstring planted = TempFolder() + L"proxy.exe";
    // The planted program is the fake installer, so if it were started it would leave a marker
    // named after proxy.exe, which is looked for at the end.
    CopyFileOrFail(BinFile(L"fake_installer.exe"), planted);
    const std::string plantedBytes = ReadBytes(planted);

    std::vector<std::string> launchers;
    for (int run = 0; run < 2; ++run) {
        // Left in place, the first run's marker would satisfy the second run's wait before its
        // installer had started.
        RemoveFile(marker);
        HostRun host(L"install", folder.File(L"host.txt"));
        const KeyValueFile result = host.Result();
        ASSERT_EQ("1", result.Get("close_called"));
        launchers.push_back(result.Get("launcher_at_close"));
        ExpectPrivateLauncher(launchers.back());
        host.End();
        ASSERT_TRUE(MarkerWritten());
        // With empty parameters the blank after the closing quote remains, so the expected text
        // ends in one.
        EXPECT_EQ(Narrow(L"\"" + installer + L"\" "), ReadKeyValueFile(marker).Get("command"));
    }
    EXPECT_NE(launchers[0], launchers[1]);
    EXPECT_FALSE(FileExists(MarkerFile(folder.Path(), L"proxy.exe"))) << "the planted proxy.exe ran";
    // Compared with == inside EXPECT_TRUE so that a failure does not print a whole executable.
    EXPECT_TRUE(ReadBytes(planted) == plantedBytes) << "the planted file was overwritten";
    RemoveFile(planted);
    releaseInstaller.Set();
}

TEST_F(InstallationTest, APreparedInstallationIsHandedOverByInitOnce)
{
    ComScope com;
    CopyFileOrFail(InstallerFixture(L"signed"), installer);
    WriteSettings("<installFilePath>" + Narrow(installer) +
                  "</installFilePath><installFilePathParams>/S /D=x</installFilePathParams>"
                  "<isRunInstall>1</isRunInstall><HowToInstall2>1</HowToInstall2><isEraseSkippedVer>1"
                  "</isEraseSkippedVer><manualCheckLater>1</manualCheckLater><timerUpdate>1</timerUpdate>");
    const std::wstring skipped = FolderOf(FakeHostSettingsPath()) + L"\\SkippedVersions.xml";
    WriteXmlDocument(skipped, "SkippedVersions", "<ver>1.5</ver>");

    HostRun host(L"init", folder.File(L"host.txt"));
    const KeyValueFile result = host.Result();
    EXPECT_EQ("1", result.Get("result"));
    EXPECT_EQ("0", result.Get("close_called")) << "OnCloseApplication belongs to Update_Install";
    ASSERT_EQ(1u, result.All("child").size());
    ExpectPrivateLauncher(result.Get("child"));
    const std::string saved = ReadBytes(FakeHostSettingsPath());
    EXPECT_NE(std::string::npos, saved.find("<isRunInstall>0</isRunInstall>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<manualCheckLater>1</manualCheckLater>")) << saved;
    // The file has to remain a document with its root element; just its entries go, as
    // isEraseSkippedVer asks.
    EXPECT_TRUE(XmlFileHasRoot(skipped, L"SkippedVersions"));
    EXPECT_EQ(std::string::npos, ReadBytes(skipped).find("<ver>")) << "the skipped versions were kept";

    EXPECT_FALSE(MarkerWritten(300));
    const ULONGLONG hostEnded = host.End();
    ASSERT_TRUE(MarkerWritten());
    EXPECT_EQ(Narrow(L"\"" + installer + L"\" /S /D=x"), ReadKeyValueFile(marker).Get("command"));
    EXPECT_GE(std::stoull(ReadKeyValueFile(marker).Get("started")), hostEnded);
    releaseInstaller.Set();
}

TEST_F(InstallationTest, APreparedInstallerThatIsNotTrustedIsDroppedByInit)
{
    CopyFileOrFail(InstallerFixture(L"untrusted"), installer);
    WriteSettings("<installFilePath>" + Narrow(installer) +
                  "</installFilePath><isRunInstall>1</isRunInstall><HowToInstall2>1</HowToInstall2>");

    HostRun host(L"init", folder.File(L"host.txt"));
    const KeyValueFile result = host.Result();
    EXPECT_EQ("0", result.Get("result"));
    EXPECT_TRUE(result.All("child").empty()) << "a launcher was started";
    EXPECT_NE(std::string::npos, ReadBytes(FakeHostSettingsPath()).find("<isRunInstall>0</isRunInstall>"));
    host.End();
    EXPECT_FALSE(MarkerWritten(300));
}

// The whole manual check in a host: the update found, the user's "update
// now" (through OnUserChoice), the installer downloaded, Settings.xml
// written, the launcher started and the host told to exit on the check's
// thread; the installer runs once the host has gone.
TEST_F(InstallationTest, AManualCheckInstallsTheUpdateChosenNowOnceTheHostHasExited)
{
    // Files in this folder are reached under /d/ on the test's web server: dyn\download\x.exe is
    // base/d/download/x.exe.
    const std::wstring dyn = Env(L"VT_STATE_DIR") + L"\\dyn";
    CreateDirectoryW(dyn.c_str(), nullptr);
    CreateDirectoryW((dyn + L"\\download").c_str(), nullptr);
    // The process id and tick count set this run's file apart from those of other runs, since the
    // download keeps the name in the shared temporary folder.
    const std::wstring name = L"whole-road-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount()) + L".exe";
    CopyFileOrFail(InstallerFixture(L"signed"), dyn + L"\\download\\" + name);
    const std::string base = "http://localhost:" + std::to_string(Port(L"VT_HTTP_PORT"));
    const std::wstring manifest = L"whole-road-" + std::to_wstring(GetCurrentProcessId()) + L".xml";
    // The two parameter tags differ so that the final command line shows which one was taken; with
    // HowToInstallGUI at 1 it is /wizard.
    WriteBytes(dyn + L"\\" + manifest,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vantrel><product_name>Whole Road</product_name>"
               "<current_version>2.0</current_version><minimum_version>1.0</minimum_version>"
               "<install_params>/wizard</install_params><silent_install_params>/S</silent_install_params>"
               "<download_link>" + base + "/d/download/" + Narrow(name) + "</download_link>"
               "<what_is_new_link>" + base + "/f/demo/whatsnew.html</what_is_new_link></Vantrel>");
    WriteSettings("<HowToInstallGUI>1</HowToInstallGUI><timerUpdate>2</timerUpdate><isSendStats>0</isSendStats>");
    ScopedEnv manifestUrl(L"VT_HOST_MANIFEST", FromUtf8(base) + L"/d/" + manifest);
    ScopedEnv choice(L"VT_HOST_CHOICE", L"0");
    ScopedEnv settings(L"VT_HOST_SETTINGS", FakeHostSettingsPath());
    // The fake installer leaves its marker in the folder it was given, named
    // after its own file.
    const std::wstring downloadedMarker = MarkerFile(folder.Path(), name);

    HostRun host(L"check", folder.File(L"host.txt"));
    const KeyValueFile result = host.Result();
    EXPECT_TRUE(result.All("error").empty()) << result.Get("error");
    EXPECT_EQ("1", result.Get("close_called"));
    EXPECT_EQ("1", result.Get("close_on_check_thread"));
    EXPECT_EQ("0", result.Get("close_on_caller_thread"));
    EXPECT_EQ("1", result.Get("settings_at_close")) << "Settings.xml was not written before the launcher";
    ExpectPrivateLauncher(result.Get("launcher_at_close"));
    const std::string download = result.Get("download");
    // The report gives "-" in place of a path when there was no download. The lines below compare,
    // use and delete that path, so the test stops here.
    ASSERT_NE("-", download);
    EXPECT_EQ(Narrow(TempFolder() + name), download);

    // MarkerWritten() looks for the name of the fixture's own installer, so the downloaded file's
    // marker is polled directly.
    EXPECT_FALSE(WaitUntil([&] { return ReadKeyValueFile(downloadedMarker).complete; }, 300))
        << "the installer started while the host still ran";
    const ULONGLONG hostEnded = host.End();
    ASSERT_TRUE(WaitUntil([&] { return ReadKeyValueFile(downloadedMarker).complete; }));
    const KeyValueFile m = ReadKeyValueFile(downloadedMarker);
    EXPECT_EQ("\"" + download + "\" /wizard", m.Get("command"));
    EXPECT_GE(std::stoull(m.Get("started")), hostEnded);
    releaseInstaller.Set();
    // The download lies outside the scratch folders. The installer is released first because
    // Windows does not delete the file of a running program.
    DeleteFileW(FromUtf8(download).c_str());
}
