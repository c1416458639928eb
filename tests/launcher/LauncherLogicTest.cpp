// The launcher's parts that need no second process: reading the command line
// the library writes, reading HowToInstall2, and how the installer is
// started (checked, suspended, or elevated when it asks for it).
#include <gtest/gtest.h>

#include <windows.h>
#include <wintrust.h>

#include "tests/support/InstallerFixtures.h"
#include "tests/support/TestEnv.h"
#include "engine/install/Installation.h"
#include "engine/install/LauncherFile.h"
#include "launcher/CommandLine.h"
#include "launcher/HowToInstall.h"
#include "launcher/InstallerStart.h"
#include "launcher/PublisherHandOver.h"

using testenv::InstallerFixture;

namespace {

struct ParseCase {
    const char* name;
    const wchar_t* commandLine;
    const wchar_t* pid;
    const wchar_t* settings;
    const wchar_t* installer;
    const wchar_t* parameters;
    const wchar_t* installerCommandLine;
};

class CommandLineTable : public ::testing::TestWithParam<ParseCase> {};

}  // namespace

TEST_P(CommandLineTable, GivesThePiecesAndThePassedThroughParameters)
{
    const ParseCase& c = GetParam();
    const LauncherArguments a = ParseLauncherCommandLine(c.commandLine);
    EXPECT_EQ(c.pid, a.hostPidText);
    EXPECT_EQ(c.settings, a.settingsPath);
    EXPECT_EQ(c.installer, a.installerPath);
    EXPECT_EQ(c.parameters, a.installerParameters);
    EXPECT_EQ(c.installerCommandLine, a.InstallerCommandLine());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTable,
    ::testing::Values(
        ParseCase{"Plain", L"12 \"C:\\S.xml\" \"C:\\setup.exe\" \"/S\"", L"12", L"C:\\S.xml", L"C:\\setup.exe", L"/S",
                  L"\"C:\\setup.exe\" /S"},
        ParseCase{"BlanksInPathTwoArguments", L"7 \"C:\\a b\\S.xml\" \"C:\\My Files\\set up.exe\" \"/S /D=x\"", L"7",
                  L"C:\\a b\\S.xml", L"C:\\My Files\\set up.exe", L"/S /D=x", L"\"C:\\My Files\\set up.exe\" /S /D=x"},
        ParseCase{"EmptyParameters", L"7 \"s\" \"i.exe\" \"\"", L"7", L"s", L"i.exe", L"", L"\"i.exe\" "},
        ParseCase{"QuotesInsideTheParametersStay", L"7 \"s\" \"i.exe\" \"/D=\"C:\\Program Files\\X\" /S\"", L"7",
                  L"s", L"i.exe", L"/D=\"C:\\Program Files\\X\" /S", L"\"i.exe\" /D=\"C:\\Program Files\\X\" /S"},
        ParseCase{"NoBlankNoPid", L"\"s\"", L"", L"s", L"", L"", L"\"\" "},
        ParseCase{"NotANumber", L"abc \"s\" \"i.exe\" \"p\"", L"abc", L"s", L"i.exe", L"p", L"\"i.exe\" p"},
        ParseCase{"UnclosedParameters", L"7 \"s\" \"i.exe\" \"/S", L"7", L"s", L"i.exe", L"", L"\"i.exe\" "}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(LauncherCommandLine, ReadsBackWhatTheLibraryWritesAtAnyLength)
{
    const std::wstring longFolder = L"C:\\" + std::wstring(300, L'd') + L"\\with blanks";
    const std::wstring settings = longFolder + L"\\Settings.xml";
    const std::wstring installer = longFolder + L"\\Setup 2.exe";
    const std::wstring params = L"/S /LOG=\"" + longFolder + L"\\log.txt\" " + std::wstring(400, L'p');
    const std::wstring line = BuildLauncherCommandLine(4242, settings, installer, params);
    EXPECT_GT(line.size(), 1000u);

    const LauncherArguments a = ParseLauncherCommandLine(line);
    EXPECT_EQ(L"4242", a.hostPidText);
    EXPECT_EQ(settings, a.settingsPath);
    EXPECT_EQ(installer, a.installerPath);
    EXPECT_EQ(params, a.installerParameters);
    EXPECT_EQ(L"4242 \"s\" \"i\" \"\"", BuildLauncherCommandLine(4242, L"s", L"i", L""))
        << "empty parameters end in a blank and two quotes";
}

TEST(HowToInstall, ReadsTheFlagAndTakesZeroForWhateverCannotBeRead)
{
    testenv::ComScope com;
    testenv::ScratchFolder folder(L"howtoinstall");
    const std::wstring path = folder.File(L"Settings.xml");
    struct Case {
        const char* content;  // nullptr: no file
        int expected;
    } cases[] = {
        {"<Settings><HowToInstall2>1</HowToInstall2></Settings>", 1},
        {"<Settings><HowToInstall2>0</HowToInstall2></Settings>", 0},
        {"<Settings><HowToInstall2>2</HowToInstall2></Settings>", 2},
        {"<Settings><HowToInstall2>yes</HowToInstall2></Settings>", 0},
        {"<Settings><isRunInstall>1</isRunInstall></Settings>", 0},
        {"<Other><HowToInstall2>1</HowToInstall2></Other>", 0},
        {"<Settings><HowToInstall2>1</HowToInstall2>", 0},
        // A document type is refused: its entities give nothing.
        {"<!DOCTYPE Settings [<!ENTITY one '1'>]><Settings><HowToInstall2>&one;</HowToInstall2></Settings>", 0},
        {"<!DOCTYPE Settings><Settings><HowToInstall2>1</HowToInstall2></Settings>", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        testenv::RemoveFile(path);
        if (c.content)
            testenv::WriteBytes(path, std::string("<?xml version='1.0' encoding='utf-8'?>") + c.content);
        EXPECT_EQ(c.expected, ReadHowToInstall2(path)) << (c.content ? c.content : "no file");
    }
}

namespace {

// Stand-ins for the two system calls, recording what they were asked.
struct FakeSystem {
    static inline int creates;
    static inline int shellExecutes;
    static inline DWORD createError;
    static inline std::wstring verb, file, parameters;
    static inline ULONG mask;

    static BOOL WINAPI Create(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID,
                              LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION)
    {
        ++creates;
        SetLastError(createError);
        return FALSE;
    }
    static BOOL WINAPI ShellExecute(SHELLEXECUTEINFOW* info)
    {
        ++shellExecutes;
        verb = info->lpVerb ? info->lpVerb : L"";
        file = info->lpFile ? info->lpFile : L"";
        parameters = info->lpParameters ? info->lpParameters : L"";
        mask = info->fMask;
        // Any real process handle will do as the elevated installer.
        DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &info->hProcess, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        return TRUE;
    }
    static void Reset(DWORD error)
    {
        creates = shellExecutes = 0;
        createError = error;
        verb.clear();
        file.clear();
        parameters.clear();
        mask = 0;
    }
};

ProcessApi Fakes()
{
    ProcessApi api;
    api.createProcess = &FakeSystem::Create;
    api.shellExecuteEx = &FakeSystem::ShellExecute;
    return api;
}

}  // namespace

TEST(InstallerStart, AnInstallerThatNeedsElevationIsStartedThroughRunasAndWaitedOn)
{
    LauncherArguments arguments;
    arguments.installerPath = InstallerFixture(L"signed");
    arguments.installerParameters = L"/S /D=\"C:\\Program Files\\X\"";
    FakeSystem::Reset(740);  // ERROR_ELEVATION_REQUIRED
    InstallerProcess started;
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), StartInstaller(arguments, nullptr, started, Fakes()));
    EXPECT_EQ(1, FakeSystem::creates);
    ASSERT_EQ(1, FakeSystem::shellExecutes);
    EXPECT_EQ(L"runas", FakeSystem::verb);
    EXPECT_EQ(arguments.installerPath, FakeSystem::file);
    EXPECT_EQ(arguments.installerParameters, FakeSystem::parameters);
    EXPECT_TRUE(FakeSystem::mask & SEE_MASK_NOCLOSEPROCESS) << "the elevated process must be kept to wait on";
    EXPECT_TRUE(started.process.Valid());
    EXPECT_FALSE(started.thread.Valid()) << "an elevated installer runs at once: nothing to resume";
}

TEST(InstallerStart, OtherFailuresAreReportedAndNothingElseIsTried)
{
    LauncherArguments arguments;
    arguments.installerPath = InstallerFixture(L"signed");
    FakeSystem::Reset(ERROR_ACCESS_DENIED);
    InstallerProcess started;
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), StartInstaller(arguments, nullptr, started, Fakes()));
    EXPECT_EQ(0, FakeSystem::shellExecutes);
    EXPECT_FALSE(started.process.Valid());
}

TEST(InstallerStart, AnInstallerThatIsNotTrustedIsNeverStarted)
{
    for (const wchar_t* fixture : {L"unsigned", L"tampered", L"untrusted", L"noeku"}) {
        LauncherArguments arguments;
        arguments.installerPath = InstallerFixture(fixture);
        FakeSystem::Reset(740);
        InstallerProcess started;
        EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), StartInstaller(arguments, nullptr, started, Fakes()))
            << testenv::Narrow(fixture);
        EXPECT_EQ(0, FakeSystem::creates + FakeSystem::shellExecutes) << testenv::Narrow(fixture);
    }
}

TEST(InstallerStart, AnInstallerOfAnotherPublisherThanTheRequiredOneIsNeverStarted)
{
    std::string publisherA = testenv::PublisherName(L"codesign");
    CERT_NAME_BLOB required{static_cast<DWORD>(publisherA.size()), reinterpret_cast<BYTE*>(publisherA.data())};
    LauncherArguments arguments;
    arguments.installerPath = InstallerFixture(L"publisher-b");
    FakeSystem::Reset(ERROR_ACCESS_DENIED);
    InstallerProcess started;
    EXPECT_EQ(static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED), StartInstaller(arguments, &required, started, Fakes()));
    EXPECT_EQ(0, FakeSystem::creates + FakeSystem::shellExecutes);

    // The required publisher's own installer goes on to be created.
    arguments.installerPath = InstallerFixture(L"signed");
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), StartInstaller(arguments, &required, started, Fakes()));
    EXPECT_EQ(1, FakeSystem::creates);
}

TEST(InstallerStart, CreatesTheCheckedInstallerSuspendedWithItsCommandLine)
{
    testenv::ScratchFolder folder(L"start suspended");
    testenv::NamedEvent release;
    testenv::FakeInstallerEnv env(folder.Path(), release.Name());
    LauncherArguments arguments;
    arguments.installerPath = folder.File(L"Set up.exe");
    arguments.installerParameters = L"/S \"quoted arg\"";
    testenv::CopyFileOrFail(InstallerFixture(L"signed"), arguments.installerPath);

    InstallerProcess started;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), StartInstaller(arguments, nullptr, started));
    ASSERT_TRUE(started.thread.Valid());
    const std::wstring marker = testenv::MarkerFile(folder.Path(), L"Set up.exe");
    EXPECT_EQ(1, testenv::SuspendCount(started.thread.Get())) << "the installer was not created suspended";
    started.Resume();
    EXPECT_EQ(0, testenv::SuspendCount(started.thread.Get()));
    ASSERT_TRUE(testenv::WaitUntil([&] { return testenv::ReadKeyValueFile(marker).complete; }));
    EXPECT_EQ(testenv::Narrow(L"\"" + arguments.installerPath + L"\" /S \"quoted arg\""),
              testenv::ReadKeyValueFile(marker).Get("command"));
    release.Set();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started.process.Get(), 10000));
}

// An installer the platform will not resume is ended, never left suspended
// for the launcher to wait on without end.
TEST(InstallerStart, AnInstallerThatCannotBeResumedIsEnded)
{
    testenv::ScratchFolder folder(L"start refused");
    testenv::NamedEvent release;
    testenv::FakeInstallerEnv env(folder.Path(), release.Name());
    LauncherArguments arguments;
    arguments.installerPath = folder.File(L"Setup.exe");
    testenv::CopyFileOrFail(InstallerFixture(L"signed"), arguments.installerPath);

    InstallerProcess started;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS), StartInstaller(arguments, nullptr, started));
    // A thread handle without the right to resume: the platform refuses.
    HANDLE limited = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), started.thread.Get(), GetCurrentProcess(), &limited,
                                THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, 0));
    platform::UniqueHandle full(started.thread.Release());
    started.thread.Reset(limited);

    started.Resume();
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), started.resumeError);
    EXPECT_FALSE(started.thread.Valid());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started.process.Get(), 10000)) << "the installer is still there";
    EXPECT_FALSE(testenv::FileExists(testenv::MarkerFile(folder.Path(), L"Setup.exe"))) << "the installer ran";
    started.Resume();  // nothing left to resume
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), started.resumeError);
}

TEST(PublisherHandOver, GivesTheNamedPublisherNoneForAnEmptyFileAndRefusesWhatItCannotRead)
{
    testenv::ScratchFolder folder(L"publisher hand-over");
    const std::wstring path = folder.File(L"publisher");
    const std::string name = testenv::PublisherName(L"codesign");
    struct Case {
        const char* label;
        const std::string* content;  // nullptr: no file
        DWORD error;
    };
    const std::string empty, largest(PublisherHandOver::kLargest, 'n'), larger(PublisherHandOver::kLargest + 1, 'n');
    const Case cases[] = {
        {"a name", &name, ERROR_SUCCESS},
        {"empty: none required", &empty, ERROR_SUCCESS},
        {"the largest", &largest, ERROR_SUCCESS},
        {"too large", &larger, ERROR_INVALID_DATA},
        {"no file", nullptr, ERROR_FILE_NOT_FOUND},
    };
    // One hand-over read again and again: what an earlier read gave never
    // stands for a later one.
    PublisherHandOver read;
    for (const Case& c : cases) {
        testenv::RemoveFile(path);
        if (c.content)
            testenv::WriteBytes(path, *c.content);
        EXPECT_EQ(c.error, ReadPublisherHandOver(read, path.c_str())) << c.label;
        const CERT_NAME_BLOB* required = read.Required();
        if (c.error != ERROR_SUCCESS || c.content->empty()) {
            EXPECT_EQ(nullptr, required) << c.label;
            continue;
        }
        ASSERT_NE(nullptr, required) << c.label;
        EXPECT_EQ(*c.content, std::string(reinterpret_cast<const char*>(required->pbData), required->cbData))
            << c.label;
    }

    // Held by another program without sharing: not readable, so no answer.
    testenv::WriteBytes(path, name);
    platform::UniqueHandle lock(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock.Valid());
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), ReadPublisherHandOver(read, path.c_str()));
    EXPECT_EQ(nullptr, read.Required());
}
