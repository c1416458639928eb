// The manual check as a host meets it: the roads that end before the user
// is asked, the user's choices and what each does to the schedule, the
// flags, the stores and Settings.xml, downloads that fail, the refusals, one
// manifest fetch per check, and the reminder that Update_Init resolves.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/engine/check/CheckFixture.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/LauncherCleanup.h"
#include "tests/support/RunningLauncher.h"
#include "engine/lifecycle/Lifecycle.h"
#include "engine/settings/LocalizedString.h"
#include "resources/resource_ids.h"

using testenv::BoxWatcher;

namespace {

class ManualCheckTest : public CheckFixture {
protected:
    static std::wstring Text(UINT id)
    {
        std::wstring text;
        return LoadLocalizedString(text, id, 0);
    }
    static std::vector<std::wstring> Skipped()
    {
        std::vector<std::wstring> versions;
        EXPECT_HRESULT_SUCCEEDED(g_skippedVersions.Read(versions));
        return versions;
    }
};

}  // namespace

// Every road that ends before the user is asked, and the one that goes on
// with the forced parameters; none of them touches the schedule.
TEST_F(ManualCheckTest, EarlyRoadsEndWithTheirCallbacksAndLeaveTheScheduleAlone)
{
    struct Case {
        const char* name;
        std::string installed;
        std::string offered;
        std::optional<std::string> minimum;
        std::optional<std::string> silentParams;
        bool installerGui;
        DWORD hostAnswer;
        int noUpdates, updates;
        bool asked;
        bool howToInstall2;      // when asked
        const wchar_t* params;   // installFilePathParams afterwards
    };
    const Case cases[] = {
        {"equal version", "2.0", "2.0", "1.0", "/S", true, 0, 1, 0, false, true, L"old"},
        {"older version", "2.1", "2.0", "1.0", "/S", true, 0, 1, 0, false, true, L"old"},
        {"host takes over", "1.5", "2.0", "1.0", "/S", true, 1, 0, 1, false, true, L"old"},
        {"host answers only above the low byte", "1.5", "2.0", "1.0", "/S", true, 0x100, 0, 1, true, true,
         L"/wizard"},
        {"no minimum_version", "1.5", "2.0", std::nullopt, "/S", true, 0, 0, 1, false, true, L"old"},
        {"silent parameters missing", "1.5", "2.0", "1.0", std::nullopt, false, 0, 0, 1, false, false, L"old"},
        {"silent installation", "1.5", "2.0", "1.0", "/S", false, 0, 0, 1, true, false, L"/S"},
        {"forced update without the wizard setting", "1.5", "2.0", "1.8", std::nullopt, false, 0, 0, 1, true, true,
         L"/wizard"},
    };
    AnswerUpdatesWithWideResult();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Release release;
        release.currentVersion = c.offered;
        release.minimumVersion = c.minimum;
        release.silentParams = c.silentParams;
        Publish(release);
        g_settings.Modify([&](SettingsFields& f) {
            f.m_installedVersion = testenv::FromUtf8(c.installed);
            f.HowToInstallGUI = c.installerGui;
            f.HowToInstall2 = !c.howToInstall2;
            f.installFilePathParams = L"old";
            f.timerUpdate = CHECK_WEEKLY;
            f.m_timerUpdateVal = kUntouchedTime;
        });
        ArmUntouchedTimer();
        noUpdatesCalls = 0;
        updatesCalls = 0;
        choiceCalls = 0;
        updatesAnswer = c.hostAnswer;
        choiceAnswer = CHOICE_NONE;
        testenv::RequestLog log;

        RunManualCheck();
        EXPECT_EQ(c.noUpdates, noUpdatesCalls.load());
        EXPECT_EQ(c.updates, updatesCalls.load());
        EXPECT_EQ(c.asked ? 1 : 0, choiceCalls.load());
        if (c.updates) {
            EXPECT_EQ(testenv::FromUtf8(c.offered), offeredToHost);
        }
        EXPECT_EQ(testenv::FromUtf8(c.offered), g_settings.GetNewVersion());
        EXPECT_EQ(L"Checked Product", g_settings.GetProductName());
        EXPECT_EQ(c.params, g_settings.Get(&SettingsFields::installFilePathParams));
        if (c.asked) {
            EXPECT_EQ(c.howToInstall2, g_settings.Get(&SettingsFields::HowToInstall2));
        }
        EXPECT_EQ(1u, ManifestRequests(log));
        EXPECT_EQ(0u, InstallerRequests(log));
        if (!c.asked) {
            // Ended before the choice: the schedule is as it was.
            EXPECT_TRUE(SameTime(kUntouchedTime, StoredNextTime())) << TimeText(StoredNextTime());
            EXPECT_TRUE(g_updateTimer.Armed());
        }
        EXPECT_TRUE(Errors().empty());
        StopSchedule();
    }
}

// The user's choices over the check frequencies: the next check time, the
// timer, the two flags, the skipped versions and Settings.xml.
TEST_F(ManualCheckTest, EachChoiceActsOnTheScheduleFlagsAndStoresByFrequency)
{
    enum Time { Untouched, Now, Plus7 };
    struct Row {
        int choice;
        int frequency;
        Time time;
        bool armed;
        bool remind;
        bool runInstall;
        bool skipped;
        bool settingsWritten;
    };
    // The timer is armed before each check, so that "armed" afterwards means
    // the check left it (or armed it anew) and "not armed" that it stopped it.
    const Row rows[] = {
        // frequency "No"
        {0, CHECK_NO, Now, true, false, false, false, true},
        {1, CHECK_NO, Now, true, false, true, false, false},
        {2, CHECK_NO, Untouched, false, true, false, false, false},
        {3, CHECK_NO, Untouched, true, false, false, true, false},
        {-1, CHECK_NO, Untouched, true, false, false, false, false},
        {5, CHECK_NO, Untouched, true, false, false, false, false},
        // "On program launch"
        {0, CHECK_ON_LAUNCH, Now, true, false, false, false, true},
        {1, CHECK_ON_LAUNCH, Now, true, false, true, false, false},
        {2, CHECK_ON_LAUNCH, Untouched, false, true, false, false, false},
        {3, CHECK_ON_LAUNCH, Now, true, false, false, true, false},
        {-1, CHECK_ON_LAUNCH, Now, true, false, false, false, false},
        {5, CHECK_ON_LAUNCH, Now, true, false, false, false, false},
        // "Weekly"
        {0, CHECK_WEEKLY, Plus7, false, false, false, false, true},
        {1, CHECK_WEEKLY, Plus7, false, false, true, false, false},
        {2, CHECK_WEEKLY, Untouched, false, true, false, false, false},
        {3, CHECK_WEEKLY, Plus7, true, false, false, true, false},
        {-1, CHECK_WEEKLY, Plus7, true, false, false, false, false},
        {5, CHECK_WEEKLY, Plus7, true, false, false, false, false},
        // 7, a value no frequency has
        {0, 7, Now, true, false, false, false, true},
        {1, 7, Now, true, false, true, false, false},
        {2, 7, Untouched, false, true, false, false, false},
        {3, 7, Untouched, true, false, false, true, false},
        {-1, 7, Now, true, false, false, false, false},
        {5, 7, Now, true, false, false, false, false},
    };
    const SYSTEMTIME plus7 = NextCheckTimeFrom(CHECK_WEEKLY, kCheckNow);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "choice " << row.choice << ", frequency " << row.frequency);
        g_settings.Modify([&](SettingsFields& f) {
            f.timerUpdate = row.frequency;
            f.m_timerUpdateVal = kUntouchedTime;
            f.isRunInstall = false;
            f.manualCheckLater = false;
        });
        testenv::RemoveFile(settingsPath);
        g_skippedVersions.Clear();
        ArmUntouchedTimer();
        choiceAnswer = row.choice;
        choiceCalls = 0;
        closeCalls = 0;
        ClearErrors();
        testenv::RequestLog log;

        RunManualCheck();
        ASSERT_EQ(1, choiceCalls.load());
        const SYSTEMTIME expected = row.time == Untouched ? kUntouchedTime : row.time == Now ? kCheckNow : plus7;
        EXPECT_TRUE(SameTime(expected, StoredNextTime())) << TimeText(StoredNextTime());
        EXPECT_EQ(row.armed, g_updateTimer.Armed());
        if (row.armed && row.choice == CHOICE_SKIP && row.frequency == CHECK_WEEKLY) {
            EXPECT_TRUE(SameTime(plus7, TimerDue())) << "armed for " << TimeText(TimerDue());
        }
        EXPECT_EQ(row.remind, g_settings.Get(&SettingsFields::manualCheckLater));
        EXPECT_EQ(row.runInstall, g_settings.Get(&SettingsFields::isRunInstall));
        EXPECT_EQ(row.skipped ? std::vector<std::wstring>{L"2.0"} : std::vector<std::wstring>{}, Skipped());
        EXPECT_EQ(row.settingsWritten, testenv::FileExists(settingsPath));
        EXPECT_EQ(row.choice == 0 || row.choice == 1 ? 1u : 0u, InstallerRequests(log));
        EXPECT_EQ(1u, ManifestRequests(log));

        if (row.choice == 0 || row.choice == 1) {
            // The installer is this check's download, completed; choice 0 ran
            // it with the progress dialog asked for, choice 1 without.
            const auto completions = Completions();
            ASSERT_FALSE(completions.empty());
            EXPECT_EQ(row.choice == 1, completions.back().silent);
            EXPECT_EQ(installerBytes, testenv::ReadBytes(completions.back().path));
            EXPECT_EQ(completions.back().path, g_settings.Get(&SettingsFields::installFilePath));
        }
        if (row.choice == 0) {
            // Handed to the installation, which refuses a file without a
            // signature: the host hears why and is not told to exit.
            EXPECT_EQ(1u, Errors().size());
            EXPECT_EQ(0, closeCalls.load());
        } else {
            EXPECT_TRUE(Errors().empty());
        }
        StopSchedule();
    }
}

// A download that does not complete, for choices 0 and 1: nothing is
// installed or prepared, nothing is written, the schedule stays stopped.
TEST_F(ManualCheckTest, ADownloadThatDoesNotCompleteInstallsAndPreparesNothing)
{
    struct Case {
        const char* name;
        std::wstring link;
        bool cancel;
        Codes errors;
    };
    const std::wstring served = Serve(L"check-cut-" + std::to_wstring(GetCurrentProcessId()) + L".exe",
                                      PatternBytes(200000, 3));
    const Case cases[] = {
        {"not found", HttpUrl(L"/d/download/check-missing.exe"), false, Codes{404}},
        // Misbehaviour as a path prefix: the link's last part stays the file name.
        {"cut off", HttpUrl(L"/b/cut_after=1000" + served), false, Codes{kErrorBodyCutShort}},
        {"cancelled", HttpUrl(L"/b/trickle_ms=20;trickle_bytes=2000" + served), true, Codes{}},
    };
    for (const Case& c : cases) {
        for (const int choice : {int(CHOICE_UPDATE_NOW), int(CHOICE_NEXT_LAUNCH)}) {
            SCOPED_TRACE(testing::Message() << c.name << ", choice " << choice);
            Release release;
            release.downloadLink = testenv::ToUtf8(c.link);
            Publish(release);
            g_settings.Modify([](SettingsFields& f) {
                f.timerUpdate = CHECK_WEEKLY;
                f.m_timerUpdateVal = kUntouchedTime;
                f.isRunInstall = false;
                f.installFilePath = L"before";
            });
            testenv::RemoveFile(settingsPath);
            ArmUntouchedTimer();
            ClearErrors();
            closeCalls = 0;
            choiceAnswer = choice;
            const size_t completionsBefore = Completions().size();
            if (c.cancel) {
                // Cancel from the host's side once the transfer is under way.
                const auto earlier = g_lastDownload.Get();
                Update_CheckManual();
                ASSERT_TRUE(testenv::WaitUntil([&] {
                    const auto d = g_lastDownload.Get();
                    return d && d != earlier && !d->FilePath().empty();
                }));
                const auto download = g_lastDownload.Get();
                if (choice == CHOICE_UPDATE_NOW) {
                    // The user's Cancel in the progress dialog.
                    const ProgressHandOver::Outcome window = download->Progress().Wait(ProgressHandOver::kWait);
                    ASSERT_EQ(ProgressHandOver::State::Up, window.state);
                    SendMessageW(GetDlgItem(window.dialog, IDCANCEL), BM_CLICK, 0, 0);
                } else {
                    download->Cancel();  // what the stop routine does
                }
                WaitForChecks();
                EXPECT_EQ(DownloadRecord::Outcome::Cancelled, download->Result());
            } else {
                RunManualCheck();
            }
            EXPECT_EQ(c.errors, Errors());
            EXPECT_EQ(completionsBefore, Completions().size());
            EXPECT_FALSE(g_settings.Get(&SettingsFields::isRunInstall));
            EXPECT_EQ(0, closeCalls.load());
            EXPECT_FALSE(testenv::FileExists(settingsPath));
            EXPECT_FALSE(g_updateTimer.Armed()) << "the schedule was armed again";
            EXPECT_TRUE(SameTime(kUntouchedTime, StoredNextTime())) << TimeText(StoredNextTime());
        }
    }
}

// Update_CheckManual refuses while an installation waits for the next
// launch or the last launcher still runs; a second check meets the first.
TEST_F(ManualCheckTest, RefusesWithItsBoxesAndAnotherCheckSaysItIsInProgress)
{
    g_settings.Set(&SettingsFields::ProductName, std::wstring(L"Refusing Product"));
    {
        SCOPED_TRACE("installation prepared");
        g_settings.Set(&SettingsFields::isRunInstall, true);
        testenv::RequestLog log;
        BoxWatcher watcher;
        Update_CheckManual();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(Text(IDS_MSG_UPDATE_READY), boxes[0].text);
        EXPECT_EQ(L"Refusing Product", boxes[0].caption);
        EXPECT_EQ(nullptr, g_pManualCheckThread.Get());
        Sleep(200);
        EXPECT_EQ(0u, ManifestRequests(log)) << "a request reached the server";
        g_settings.Set(&SettingsFields::isRunInstall, false);
    }
    {
        SCOPED_TRACE("launcher running");
        testenv::RunningLauncher launcher;
        ASSERT_TRUE(launcher.Started());
        testenv::RequestLog log;
        BoxWatcher watcher;
        Update_CheckManual();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(Text(IDS_MSG_INSTALLER_RUNNING), boxes[0].text);
        EXPECT_EQ(nullptr, g_pManualCheckThread.Get());
        EXPECT_EQ(0u, ManifestRequests(log));
    }
    {
        SCOPED_TRACE("two checks in a row");
        g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_ON_LAUNCH));
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE asking = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        duringUserChoice = [&] {
            SetEvent(asking);
            WaitForSingleObject(release, 30000);
        };
        choiceAnswer = CHOICE_NONE;
        BoxWatcher watcher(BoxWatcher::kAnyThread);
        Update_CheckManual();
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(asking, 30000));
        const auto first = g_pManualCheckThread.Get();
        Update_CheckManual();
        const auto second = g_pManualCheckThread.Get();
        ASSERT_NE(first, second);
        ASSERT_TRUE(second->Wait(30000)) << "the refused check did not end";
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(Text(IDS_MSG_ALREADY_IN_PROGRESS), boxes[0].text);
        EXPECT_EQ(second->Id(), boxes[0].threadId);
        EXPECT_FALSE(first->Wait(0)) << "the first check did not wait for its answer";
        SetEvent(release);
        ASSERT_TRUE(first->Wait(30000));
        EXPECT_EQ(1, choiceCalls.load());
        EXPECT_TRUE(SameTime(kCheckNow, StoredNextTime())) << "the first check did not finish";
        duringUserChoice = nullptr;
        CloseHandle(release);
        CloseHandle(asking);
    }
}

// One check, one manifest request: the statistics it sends take their link
// from that fetch, and a manifest replaced meanwhile changes nothing of
// what the check acts on.
TEST_F(ManualCheckTest, ReadsEveryTagFromOneFetchOfTheManifest)
{
    Release first;
    first.currentVersion = "2.0";
    const std::wstring process = std::to_wstring(GetCurrentProcessId());
    first.statisticLink = testenv::ToUtf8(HttpUrl(L"/stats/check-first-" + process));
    Publish(first);
    Release second;
    second.currentVersion = "3.0";
    second.installParams = "/second";
    const std::wstring secondName = L"check-second-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    second.downloadLink = testenv::ToUtf8(HttpUrl(Serve(secondName, PatternBytes(500, 9))));
    second.statisticLink = testenv::ToUtf8(HttpUrl(L"/stats/check-second-" + process));

    g_settings.Set(&SettingsFields::isSendStats, true);
    ASSERT_TRUE(Stats_Add(testenv::TextVariant(L"launches"), testenv::TextVariant(L"1")));
    // The server's manifest changes while the check asks the host.
    duringUpdatesAvailable = [&] { Publish(second); };
    choiceAnswer = CHOICE_NEXT_LAUNCH;
    testenv::RequestLog log;

    RunManualCheck();
    EXPECT_EQ(1u, ManifestRequests(log));
    EXPECT_EQ(1u, log.Matching(testenv::ToUtf8(L"/stats/check-first-" + process)).size());
    EXPECT_EQ(0u, log.Matching(testenv::ToUtf8(L"/stats/check-second-" + process)).size());
    EXPECT_EQ(1u, InstallerRequests(log));
    EXPECT_EQ(0u, log.Matching(testenv::ToUtf8(secondName)).size());
    EXPECT_EQ(L"2.0", g_settings.GetNewVersion());
    EXPECT_EQ(L"/wizard", g_settings.Get(&SettingsFields::installFilePathParams));
    EXPECT_TRUE(g_settings.Get(&SettingsFields::isRunInstall));
    EXPECT_EQ(installerBytes, testenv::ReadBytes(g_settings.Get(&SettingsFields::installFilePath)));
    duringUpdatesAvailable = nullptr;
    Stats_Clear();
}

// An installation prepared for the next launch stays the check's: the
// host's own downloads afterwards, one that fails and one that completes,
// are reported with their own paths and change none of it, and the next
// Update_Init hands over the check's installer.
TEST_F(ManualCheckTest, APreparedInstallationOutlivesTheHostsOwnDownloads)
{
    // The check's installer is signed, so that Update_Init can hand it over;
    // the host's files are not, so a hand-over of one of them fails.
    installerBytes = testenv::ReadBytes(testenv::InstallerFixture(L"signed"));
    ASSERT_FALSE(installerBytes.empty());
    Serve(installerName, installerBytes);
    g_settings.Set(&SettingsFields::HowToInstallGUI, false);  // the silent parameters, HowToInstall2 0
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_NO));
    choiceAnswer = CHOICE_NEXT_LAUNCH;
    RunManualCheck();
    ASSERT_TRUE(g_settings.Get(&SettingsFields::isRunInstall));
    const auto checked = Completions();
    ASSERT_EQ(1u, checked.size());
    const std::wstring prepared = checked[0].path;
    ASSERT_EQ(prepared, g_settings.Get(&SettingsFields::installFilePath));

    const std::wstring name = L"host-own-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring served = Serve(name, PatternBytes(5000, 4));
    const auto failed = Run(HttpUrl(L"/b/cut_after=100" + served), scratch.Path());
    ASSERT_NE(nullptr, failed);
    EXPECT_EQ(DownloadRecord::Outcome::Failed, failed->Result());
    EXPECT_EQ(Codes{kErrorBodyCutShort}, Errors());
    const auto completed = Run(HttpUrl(served), scratch.Path());
    ASSERT_NE(nullptr, completed);
    const auto completions = Completions();
    ASSERT_EQ(2u, completions.size());
    EXPECT_EQ(scratch.File(L"host-own-" + std::to_wstring(GetCurrentProcessId()) + L"(0).exe"), completions[1].path)
        << "the host's file is reported with its own path";

    // As Update_Close leaves Settings.xml.
    ASSERT_EQ(S_OK, g_settings.Save());
    const std::string saved = testenv::ReadBytes(settingsPath);
    EXPECT_NE(std::string::npos, saved.find("<installFilePath>" + testenv::ToUtf8(prepared) + "</installFilePath>"))
        << saved;
    EXPECT_NE(std::string::npos, saved.find("<installFilePathParams>/S</installFilePathParams>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<HowToInstall2>0</HowToInstall2>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<isRunInstall>1</isRunInstall>")) << saved;

    // The next launch hands the check's installer to a launcher of its own,
    // which waits for this process; it is ended here.
    const DWORD launcherBefore = LastLauncher().pid;
    {
        testenv::LauncherCleanup cleanup;
        EXPECT_EQ(1, Update_Init(testenv::TextVariant(HttpUrl(L"/d/" + manifestName)), testenv::TextVariant(L"1.5")));
        EXPECT_NE(launcherBefore, LastLauncher().pid) << "nothing was handed over";
    }
    testenv::RemoveFile(prepared);
}

// Skip adds the offered version to the list, which each add rewrites whole:
// 800 checks answered with skip cost the process no memory that stays.
TEST_F(ManualCheckTest, EightHundredChecksAnsweredWithSkipLeaveNoMemoryBehind)
{
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_NO));
    choiceAnswer = CHOICE_SKIP;
    // The first checks settle what the system makes once (the connection,
    // the thread's and the parser's first use).
    for (int i = 0; i < 20; ++i)
        RunManualCheck();
    const size_t before = testenv::PrivateBytes();
    ASSERT_LT(0u, before) << "the private bytes cannot be read";
    for (int i = 0; i < 800; ++i)
        RunManualCheck();
    const size_t after = testenv::PrivateBytes();
    EXPECT_LT(after, before + 2 * 1024 * 1024) << before << " -> " << after;
    EXPECT_EQ(820, choiceCalls.load());
    const std::vector<std::wstring> skipped = Skipped();
    EXPECT_EQ(820u, skipped.size());
    EXPECT_EQ(std::vector<std::wstring>(skipped.size(), L"2.0"), skipped);
    EXPECT_TRUE(Errors().empty());
}

// Update_ShowUpdateDlg: the what's-new link is needed before anybody is
// asked; the host's answer comes back as it left it, and the checks act on
// values outside -1..3 as on -1.
TEST_F(ManualCheckTest, ShowUpdateDlgAsksTheHostOnlyWithAWhatsNewLink)
{
    choiceAnswer = 5;
    EXPECT_EQ(5, Update_ShowUpdateDlg(testenv::TextVariant(L"")));
    EXPECT_EQ(1, choiceCalls.load());
    EXPECT_EQ(GetCurrentThreadId(), choiceThread.load());
    EXPECT_EQ(5, Update_ShowUpdateDlg(testenv::TextVariant(L"http://localhost/elsewhere.html")));
    EXPECT_EQ(2, choiceCalls.load());

    Release release;
    release.whatsNewLink = std::nullopt;
    Publish(release);
    EXPECT_EQ(CHOICE_NONE, Update_ShowUpdateDlg(testenv::TextVariant(L"")));
    EXPECT_EQ(2, choiceCalls.load()) << "the host was asked without a what's-new link";
    EXPECT_EQ(CHOICE_NONE, Update_ShowUpdateDlg(testenv::IntVariant(1)));

    // In a check, without the link: nothing chosen, the time stamped.
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_WEEKLY));
    RunManualCheck();
    EXPECT_EQ(2, choiceCalls.load());
    EXPECT_TRUE(SameTime(NextCheckTimeFrom(CHECK_WEEKLY, kCheckNow), StoredNextTime()));
}

// A reminder from the last run, with a frequency that brings no check of
// its own, runs the manual check from Update_Init and is cleared.
TEST_F(ManualCheckTest, InitRunsTheManualCheckForAPendingReminderWithoutASchedule)
{
    const std::wstring url = HttpUrl(L"/d/" + manifestName);
    for (const int frequency : {int(CHECK_NO), 5, -1, int(CHECK_ON_LAUNCH)}) {
        SCOPED_TRACE(testing::Message() << "frequency " << frequency);
        WriteSettings("<manualCheckLater>1</manualCheckLater><timerUpdate>" + std::to_string(frequency) +
                      "</timerUpdate><isSendStats>0</isSendStats>");
        choiceCalls = 0;
        choiceAnswer = CHOICE_NONE;
        testenv::RequestLog log;
        EXPECT_EQ(0, InitializeLibrary(url, L"1.5"));
        WaitForChecks();
        const bool checks = frequency != CHECK_ON_LAUNCH;
        EXPECT_EQ(checks ? 1u : 0u, ManifestRequests(log));
        EXPECT_EQ(checks ? 1 : 0, choiceCalls.load());
        EXPECT_FALSE(g_settings.Get(&SettingsFields::manualCheckLater));
    }
}
