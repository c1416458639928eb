// The scheduled check: the manual check's road with its four differences
// (the last skipped version, the silent road, remind me later keeping the
// schedule, no thread slot of its own), and what every outcome does to the
// schedule, the flags, the stores and Settings.xml.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/engine/check/CheckFixture.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/InstallerFixtures.h"
#include "engine/install/Versions.h"
#include "engine/install/Installation.h"
#include "engine/settings/LocalizedString.h"
#include "resources/resource_ids.h"

using testenv::BoxWatcher;

namespace {

std::atomic<int> g_silentAnswer{-1};
std::atomic<int> g_silentAsked{0};
int AnswerSilently()
{
    ++g_silentAsked;
    return g_silentAnswer.load();
}

class ScheduledCheckTest : public CheckFixture {
protected:
    void SetUp() override
    {
        CheckFixture::SetUp();
        SetSilentUpdateAnswerForTests(&AnswerSilently);
        g_silentAsked = 0;
        g_silentAnswer = -1;
    }
    static std::vector<std::wstring> Skipped()
    {
        std::vector<std::wstring> versions;
        EXPECT_HRESULT_SUCCEEDED(g_skippedVersions.Read(versions));
        return versions;
    }
};

}  // namespace

// Every outcome over the frequencies No, On program launch, Weekly and 7.
TEST_F(ScheduledCheckTest, EachOutcomeActsOnTheScheduleAsItsRowSays)
{
    enum Time { Untouched, Now, Plus1, Plus7 };
    struct Cell {
        Time time;
        bool armed;  // the timer armed before the check is (still, or again) armed
    };
    enum class Outcome { NotNewer, LastSkipped, Silent, Dialog };
    struct Row {
        const char* name;
        Outcome outcome;
        int answer;             // the silent dialog's result or the user's choice
        Cell cells[4];          // frequencies 0, 1, 3, 7
        bool runInstall;
        bool skipAdded;
        bool settingsWritten;
    };
    const Row rows[] = {
        {"not newer", Outcome::NotNewer, 0,
         {{Untouched, true}, {Untouched, true}, {Untouched, true}, {Untouched, true}}, false, false, false},
        {"last skipped offered", Outcome::LastSkipped, 0,
         {{Untouched, true}, {Now, true}, {Plus7, true}, {Untouched, true}}, false, false, false},
        {"silent 6", Outcome::Silent, 6, {{Now, true}, {Now, true}, {Plus7, false}, {Now, true}}, false, false, true},
        {"silent 7", Outcome::Silent, 7, {{Now, true}, {Now, true}, {Plus7, false}, {Now, true}}, true, false, false},
        {"silent 5", Outcome::Silent, 5, {{Now, true}, {Now, true}, {Plus7, true}, {Now, true}}, false, true, false},
        {"silent 2", Outcome::Silent, 2, {{Now, true}, {Now, true}, {Plus7, true}, {Now, true}}, false, false, false},
        {"silent -1", Outcome::Silent, -1, {{Now, true}, {Now, true}, {Plus7, true}, {Now, true}}, false, false,
         false},
        {"choice 0", Outcome::Dialog, 0, {{Now, true}, {Now, true}, {Plus7, false}, {Now, true}}, false, false, true},
        {"choice 1", Outcome::Dialog, 1, {{Now, true}, {Now, true}, {Plus7, false}, {Now, true}}, true, false, false},
        {"choice 2", Outcome::Dialog, 2, {{Plus1, true}, {Now, true}, {Plus7, true}, {Untouched, true}}, false, false,
         false},
        {"choice 3", Outcome::Dialog, 3, {{Untouched, true}, {Now, true}, {Plus7, true}, {Untouched, true}}, false,
         true, false},
        {"choice -1", Outcome::Dialog, -1, {{Untouched, true}, {Now, true}, {Plus7, true}, {Now, true}}, false, false,
         false},
    };
    const int frequencies[4] = {CHECK_NO, CHECK_ON_LAUNCH, CHECK_WEEKLY, 7};
    const SYSTEMTIME plus1 = NextCheckTimeFrom(CHECK_DAILY, kCheckNow);
    const SYSTEMTIME plus7 = NextCheckTimeFrom(CHECK_WEEKLY, kCheckNow);

    for (const Row& row : rows) {
        for (int column = 0; column < 4; ++column) {
            const int frequency = frequencies[column];
            SCOPED_TRACE(testing::Message() << row.name << ", frequency " << frequency);
            Release release;
            release.currentVersion = row.outcome == Outcome::NotNewer ? "2.0" : "2.5";
            Publish(release);
            g_settings.Modify([&](SettingsFields& f) {
                f.m_installedVersion = L"2.0";
                f.isShowNewVersionDlg = row.outcome == Outcome::Silent;
                f.timerUpdate = frequency;
                f.m_timerUpdateVal = kUntouchedTime;
                f.isRunInstall = false;
                f.manualCheckLater = false;
            });
            testenv::RemoveFile(settingsPath);
            g_skippedVersions.Clear();
            if (row.outcome == Outcome::LastSkipped) {
                ASSERT_HRESULT_SUCCEEDED(g_skippedVersions.Add(L"2.5"));
            }
            ArmUntouchedTimer();
            g_silentAnswer = row.answer;
            g_silentAsked = 0;
            choiceAnswer = row.answer;
            choiceCalls = 0;
            noUpdatesCalls = 0;
            updatesCalls = 0;

            RunScheduledCheck();
            const Cell& cell = row.cells[column];
            const SYSTEMTIME expected = cell.time == Untouched ? kUntouchedTime
                                        : cell.time == Now     ? kCheckNow
                                        : cell.time == Plus1   ? plus1
                                                               : plus7;
            EXPECT_TRUE(SameTime(expected, StoredNextTime())) << TimeText(StoredNextTime());
            EXPECT_EQ(cell.armed, g_updateTimer.Armed());
            if (cell.armed && cell.time != Untouched && !SameTime(kCheckNow, expected)) {
                // Armed anew for the stamped time, or left armed: either way
                // the timer's due time is the stored one or the untouched one.
                const SYSTEMTIME due = TimerDue();
                EXPECT_TRUE(SameTime(expected, due) || SameTime(kUntouchedTime, due)) << TimeText(due);
            }
            const int expectedFrequency = row.outcome == Outcome::Dialog && row.answer == 2 && frequency == CHECK_NO
                                              ? int(CHECK_DAILY)
                                              : frequency;
            EXPECT_EQ(expectedFrequency, g_settings.Get(&SettingsFields::timerUpdate));
            EXPECT_EQ(row.runInstall, g_settings.Get(&SettingsFields::isRunInstall));
            EXPECT_FALSE(g_settings.Get(&SettingsFields::manualCheckLater));
            std::vector<std::wstring> skipped;
            if (row.outcome == Outcome::LastSkipped)
                skipped.push_back(L"2.5");
            if (row.skipAdded)
                skipped.push_back(L"2.5");
            EXPECT_EQ(skipped, Skipped());
            EXPECT_EQ(row.settingsWritten, testenv::FileExists(settingsPath));

            EXPECT_EQ(row.outcome == Outcome::Silent ? 1 : 0, g_silentAsked.load());
            EXPECT_EQ(row.outcome == Outcome::Dialog ? 1 : 0, choiceCalls.load());
            EXPECT_EQ(row.outcome == Outcome::NotNewer || row.outcome == Outcome::LastSkipped ? 1 : 0,
                      noUpdatesCalls.load());
            EXPECT_EQ(row.outcome == Outcome::Silent || row.outcome == Outcome::Dialog ? 1 : 0, updatesCalls.load());
            if (row.outcome == Outcome::Silent) {
                // Downloaded before asking, without the progress dialog.
                const auto completions = Completions();
                ASSERT_FALSE(completions.empty());
                EXPECT_TRUE(completions.back().silent);
            }
            StopSchedule();
        }
    }
}

// Only the last entry of the skipped list is passed over, compared as it
// is written, and even when it is newer than the installed version.
TEST_F(ScheduledCheckTest, PassesOverOnlyTheLastSkippedVersionExactlyAsWritten)
{
    struct Case {
        std::vector<std::wstring> skipped;
        const char* offered;
        bool passedOver;
    };
    const Case cases[] = {
        {{L"2.4"}, "2.4", true},
        {{L"2.4", L"2.2"}, "2.4", false},
        {{L"2.2", L"2.4"}, "2.4", true},
        {{L"2.4A"}, "2.4a", false},
        {{}, "2.4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered + std::string(" after ") + std::to_string(c.skipped.size()) + " skipped");
        Release release;
        release.currentVersion = c.offered;
        Publish(release);
        g_settings.Modify([](SettingsFields& f) {
            f.m_installedVersion = L"2.3";
            f.timerUpdate = CHECK_WEEKLY;
            f.m_timerUpdateVal = kUntouchedTime;
        });
        g_skippedVersions.Clear();
        for (const std::wstring& version : c.skipped)
            ASSERT_HRESULT_SUCCEEDED(g_skippedVersions.Add(version));
        noUpdatesCalls = 0;
        updatesCalls = 0;
        choiceAnswer = CHOICE_NONE;

        RunScheduledCheck();
        EXPECT_EQ(c.passedOver ? 1 : 0, noUpdatesCalls.load());
        EXPECT_EQ(c.passedOver ? 0 : 1, updatesCalls.load());
        // Passed over: the next check in a week, armed. Offered: "nothing
        // chosen" stamps the same time without arming.
        EXPECT_TRUE(SameTime(NextCheckTimeFrom(CHECK_WEEKLY, kCheckNow), StoredNextTime()));
        EXPECT_EQ(c.passedOver, g_updateTimer.Armed());
        StopSchedule();
    }
}

// The silent road for an offered major number not above the installed one;
// a major release goes the dialog road.
TEST_F(ScheduledCheckTest, TakesTheSilentRoadUnlessTheMajorNumberRises)
{
    struct Case {
        const wchar_t* installed;
        const char* offered;
        bool silent;
    };
    const Case cases[] = {
        {L"2.5.1", "2.6", true},
        {L"2.5.1", "3.0", false},
        {L"10.2", "10.10", true},
        {L"9.9", "10.0", false},
    };
    g_settings.Set(&SettingsFields::isShowNewVersionDlg, true);
    g_silentAnswer = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        Release release;
        release.currentVersion = c.offered;
        Publish(release);
        g_settings.Set(&SettingsFields::m_installedVersion, std::wstring(c.installed));
        g_silentAsked = 0;
        choiceCalls = 0;
        RunScheduledCheck();
        EXPECT_EQ(c.silent ? 1 : 0, g_silentAsked.load());
        EXPECT_EQ(c.silent ? 0 : 1, choiceCalls.load());
    }
    // Without automatic download every update goes the dialog road.
    g_settings.Set(&SettingsFields::isShowNewVersionDlg, false);
    g_settings.Set(&SettingsFields::m_installedVersion, std::wstring(L"2.5.1"));
    g_silentAsked = 0;
    choiceCalls = 0;
    Release minor;
    minor.currentVersion = "2.6";
    Publish(minor);
    RunScheduledCheck();
    EXPECT_EQ(0, g_silentAsked.load());
    EXPECT_EQ(1, choiceCalls.load());
}

TEST(MajorVersionNumber, ReadsTheFirstPartAsTheSystemsConversionDoes)
{
    const struct {
        const wchar_t* text;
        int major;
    } cases[] = {
        {L"", 0}, {L"2.5.1", 2}, {L"10.10", 10}, {L"..7.1", 7}, {L"-3.1", -3}, {L"+4", 4},
        {L"abc.5", 0}, {L"12b.1", 12}, {L"4294967298.1", 2}, {L".", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.major, MajorVersionNumber(c.text)) << testenv::ToUtf8(c.text);
}

// A silent download that fails: the host hears why, no dialog comes, and
// the schedule is as it was.
TEST_F(ScheduledCheckTest, ASilentDownloadThatFailsAsksNothingAndLeavesTheSchedule)
{
    Release release;
    release.currentVersion = "2.5";
    release.downloadLink = testenv::ToUtf8(HttpUrl(L"/d/download/scheduled-missing.exe"));
    Publish(release);
    g_settings.Modify([](SettingsFields& f) {
        f.m_installedVersion = L"2.0";
        f.isShowNewVersionDlg = true;
        f.timerUpdate = CHECK_WEEKLY;
    });
    RunScheduledCheck();
    EXPECT_EQ(Codes{404}, Errors());
    EXPECT_EQ(0, g_silentAsked.load());
    EXPECT_TRUE(SameTime(kUntouchedTime, StoredNextTime()));
    EXPECT_FALSE(g_updateTimer.Armed());
}

// "Relaunch and install" with Daily: the schedule stopped, the next check
// tomorrow, Settings.xml written before the launcher starts, and the host
// told to exit on the check's thread.
TEST_F(ScheduledCheckTest, InstallNowWritesTheSettingsBeforeTheLauncherAndClosesTheHost)
{
    const std::wstring name = L"scheduled-signed-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::string signedBytes = testenv::ReadBytes(testenv::InstallerFixture(L"signed"));
    ASSERT_FALSE(signedBytes.empty());
    Release release;
    release.currentVersion = "2.5";
    release.downloadLink = testenv::ToUtf8(HttpUrl(Serve(name, signedBytes)));
    Publish(release);
    g_settings.Modify([](SettingsFields& f) {
        f.m_installedVersion = L"2.0";
        f.isShowNewVersionDlg = true;
        f.timerUpdate = CHECK_DAILY;
    });
    ArmUntouchedTimer();
    g_silentAnswer = 6;
    // The installer, once the launcher runs it after this program's end,
    // leaves at once.
    testenv::ScopedEnv hold(L"VT_FAKE_HOLD_MS", L"0");
    testenv::ScratchFolder markers{L"scheduled markers"};
    testenv::ScopedEnv markerFolder(L"VT_FAKE_MARKER_DIR", markers.Path());
    const DWORD launchersBefore = g_proxyPid.load();

    RunScheduledCheck();
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(1, closeCalls.load());
    const DWORD checkThread = closeThread.load();
    EXPECT_NE(GetCurrentThreadId(), checkThread);
    EXPECT_FALSE(g_updateTimer.Armed());
    EXPECT_TRUE(SameTime(NextCheckTimeFrom(CHECK_DAILY, kCheckNow), StoredNextTime()));

    const DWORD launcher = g_proxyPid.load();
    ASSERT_NE(0u, launcher);
    ASSERT_NE(launchersBefore, launcher);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, launcher);
    ASSERT_NE(nullptr, process);
    FILETIME created, exited, kernel, user;
    ASSERT_TRUE(GetProcessTimes(process, &created, &exited, &kernel, &user));
    WIN32_FILE_ATTRIBUTE_DATA settings;
    ASSERT_TRUE(GetFileAttributesExW(settingsPath.c_str(), GetFileExInfoStandard, &settings));
    EXPECT_LE(CompareFileTime(&settings.ftLastWriteTime, &created), 0) << "Settings.xml was written after the launch";
    const std::string saved = testenv::ReadBytes(settingsPath);
    EXPECT_NE(std::string::npos, saved.find(testenv::ToUtf8(Completions().back().path)));
    // The launcher waits for this program's end; this test ends it instead.
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

// A timer that fires while a manual check runs: the scheduled check says
// so in its box and ends, and arms nothing.
TEST_F(ScheduledCheckTest, ATimerFiringDuringAManualCheckShowsItsBoxAndArmsNothing)
{
    HANDLE asking = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    duringUserChoice = [&] {
        SetEvent(asking);
        WaitForSingleObject(answer, 30000);
    };
    g_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_WEEKLY));
    Update_CheckManual();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(asking, 30000));
    const auto manual = g_pManualCheckThread.Get();

    {
        BoxWatcher watcher(BoxWatcher::kAnyThread);
        g_hScheduledCheckThread.Take();  // an earlier test's
        // Due at once: the timer fires and starts the scheduled check.
        ASSERT_TRUE(g_updateTimer.Arm(FILETIME{0, 0}));
        ASSERT_TRUE(testenv::WaitUntil([] { return g_hScheduledCheckThread.Get() != nullptr; }));
        ASSERT_TRUE(g_hScheduledCheckThread.Get()->Wait(30000));
        std::wstring text;
        LoadLocalizedString(text, IDS_MSG_ALREADY_IN_PROGRESS, 0);
        EXPECT_EQ(1u, watcher.Count(text));
    }
    EXPECT_FALSE(g_updateTimer.Armed());
    SetEvent(answer);
    ASSERT_TRUE(manual->Wait(30000));
    duringUserChoice = nullptr;
    CloseHandle(asking);
    CloseHandle(answer);
}
