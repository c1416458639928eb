// What the check tests share: a release described as a manifest and served
// by the update server together with its installer, the host's callbacks
// recorded (with the threads they came on) and answered as each test wants,
// a fixed "now" for the schedule, and a check run to its end.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/download/DownloadFixture.h"
#include "tests/support/RequestLog.h"
#include "engine/check/CheckState.h"
#include "engine/check/ManualCheck.h"
#include "engine/check/ScheduledCheck.h"
#include "engine/check/UpdateDialogs.h"
#include "engine/net/StatsSender.h"
#include "engine/schedule/Clock.h"
#include "engine/schedule/NextCheckTime.h"
#include "engine/schedule/Schedule.h"
#include "engine/schedule/ScheduledCheckStart.h"
#include "engine/schedule/UpdateTimer.h"
#include "engine/stores/SkippedVersions.h"

// One release as the manifest describes it; a tag left empty (nullopt) is
// not in the manifest.
struct Release {
    std::optional<std::string> productName = std::string("Checked Product");
    std::optional<std::string> currentVersion = std::string("2.0");
    std::optional<std::string> minimumVersion = std::string("1.0");
    std::optional<std::string> installParams = std::string("/wizard");
    std::optional<std::string> silentParams = std::string("/S");
    std::optional<std::string> downloadLink;  // the fixture's installer when not set
    std::optional<std::string> whatsNewLink = std::string("http://localhost/whatsnew.html");
    std::optional<std::string> statisticLink;
};

inline SYSTEMTIME Utc(WORD year, WORD month, WORD day, WORD hour = 12, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return FromTicks([&] {
        ULONGLONG ticks = 0;
        ToTicks(t, ticks);
        return ticks;
    }());  // with the day of the week
}

inline bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

inline std::string TimeText(const SYSTEMTIME& t)
{
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond);
    return text;
}

// The schedule's "now" in every check test, later than the real time (a
// timer armed for a time the check stamped must not fire during the test),
// and a next check time further ahead that a check leaves alone unless it
// stamps.
const SYSTEMTIME kCheckNow = Utc(2031, 6, 1, 12, 0, 0);
const SYSTEMTIME kUntouchedTime = Utc(2090, 1, 1, 0, 0, 0);

class CheckFixture : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        StopSchedule();
        SetScheduleClock(&CheckNowClock);
        m_previousStart = SetScheduledCheckStart(&StartScheduledCheckThread);
        Set_OnNoUpdatesAvailable(&CheckFixture::RecordNoUpdates, this);
        Set_OnUpdatesAvailable(&CheckFixture::RecordUpdates, this);
        Set_OnUserChoice(&CheckFixture::AnswerChoice, this);
        Set_OnCloseApplication(&CheckFixture::RecordClose, this);
        g_settings.Modify([](SettingsFields& f) {
            f.ProductName = L"Before Check";
            f.m_installedVersion = L"1.5";
            f.isSendStats = false;
            f.HowToInstallGUI = true;
            f.m_timerUpdateVal = kUntouchedTime;
        });
        g_skippedVersions.Clear();
        installerBytes = PatternBytes(3000, 7);
        // Names of this program's own: the server and its request log are
        // shared by the test programs that run at the same time.
        const std::wstring process = std::to_wstring(GetCurrentProcessId());
        installerName = L"check-setup-" + process + L".exe";
        installerUrl = HttpUrl(Serve(installerName, installerBytes));
        manifestName = L"check-manifest-" + process + L".xml";
        Publish(Release());
        UseManifest(HttpUrl(L"/d/" + manifestName));
    }
    void TearDown() override
    {
        WaitForChecks();
        StopSchedule();
        Set_OnNoUpdatesAvailable(nullptr, nullptr);
        Set_OnUpdatesAvailable(nullptr, nullptr);
        Set_OnUserChoice(nullptr, nullptr);
        Set_OnCloseApplication(nullptr, nullptr);
        SetSilentUpdateAnswerForTests(nullptr);
        SetScheduledCheckStart(m_previousStart);
        SetScheduleClock(nullptr);
        g_skippedVersions.Clear();
        DownloadFixture::TearDown();
    }

    // The manifest the server hands out from now on.
    void Publish(const Release& release)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Vantrel>\n";
        auto tag = [&xml](const char* name, const std::optional<std::string>& value) {
            if (value)
                xml += std::string("  <") + name + ">" + *value + "</" + name + ">\n";
        };
        tag("product_name", release.productName);
        tag("current_version", release.currentVersion);
        tag("minimum_version", release.minimumVersion);
        tag("install_params", release.installParams);
        tag("silent_install_params", release.silentParams);
        tag("download_link", release.downloadLink ? release.downloadLink : testenv::ToUtf8(installerUrl));
        tag("what_is_new_link", release.whatsNewLink);
        tag("statistic_link", release.statisticLink);
        xml += "</Vantrel>\n";
        WriteServedFile(manifestName, xml);
    }

    // Update_CheckManual, then the check's thread, its download and its
    // statistics waited for.
    void RunManualCheck()
    {
        Update_CheckManual();
        WaitForChecks();
    }
    // The scheduled check as the timer thread starts it, waited for.
    void RunScheduledCheck()
    {
        StartScheduledCheck();
        WaitForChecks();
    }
    void WaitForChecks()
    {
        for (auto* slot : {&g_pManualCheckThread, &g_hScheduledCheckThread}) {
            if (const auto thread = slot->Get()) {
                EXPECT_TRUE(thread->Wait(60000)) << "a check did not end";
            }
        }
        if (const auto stats = g_pSendStatsThread.Get()) {
            EXPECT_TRUE(stats->Wait(30000)) << "the statistics thread did not end";
        }
        if (const auto download = g_lastDownload.Get()) {
            EXPECT_TRUE(download->WaitForEnd(30000)) << "a download did not end";
        }
    }

    // The requests for the manifest since `log` was made.
    size_t ManifestRequests(const testenv::RequestLog& log) const
    {
        return log.Matching(testenv::ToUtf8(manifestName)).size();
    }
    size_t InstallerRequests(const testenv::RequestLog& log) const
    {
        return log.Matching(testenv::ToUtf8(installerName)).size();
    }

    // The timer armed before the check, far ahead: whether it is still
    // armed afterwards tells whether the check stopped the schedule.
    static void ArmUntouchedTimer()
    {
        ULONGLONG ticks = 0;
        ToTicks(kUntouchedTime, ticks);
        ASSERT_TRUE(g_updateTimer.Arm(TicksToFileTime(ticks)));
    }
    static SYSTEMTIME StoredNextTime() { return g_settings.Get(&SettingsFields::m_timerUpdateVal); }
    static SYSTEMTIME TimerDue()
    {
        const FILETIME due = g_updateTimer.DueTime();
        return FromTicks(FileTimeToTicks(due));
    }

    static SYSTEMTIME CheckNowClock() { return kCheckNow; }

    // What the host saw.
    std::atomic<int> noUpdatesCalls{0};
    std::atomic<int> updatesCalls{0};
    std::atomic<int> choiceCalls{0};
    std::atomic<int> closeCalls{0};
    std::atomic<DWORD> choiceThread{0};
    std::atomic<DWORD> closeThread{0};
    std::wstring offeredToHost;
    // How the host answers: OnUpdatesAvailable (the whole register, of
    // which only the low byte counts) and OnUserChoice.
    std::atomic<DWORD> updatesAnswer{0};
    std::atomic<int> choiceAnswer{CHOICE_NONE};
    // Runs inside the callbacks, before they answer.
    std::function<void()> duringUpdatesAvailable;
    std::function<void()> duringUserChoice;

    std::string installerBytes;
    std::wstring installerName;
    std::wstring installerUrl;
    std::wstring manifestName;

private:
    static void WINAPI RecordNoUpdates(void* context) { ++static_cast<CheckFixture*>(context)->noUpdatesCalls; }
    // Declared with a full register as its result, to show that only the
    // low byte counts.
    static DWORD WINAPI RecordUpdatesWide(VARIANT version, void* context)
    {
        auto* self = static_cast<CheckFixture*>(context);
        ++self->updatesCalls;
        if (version.vt == VT_BSTR)
            self->offeredToHost = platform::FromBstr(version.bstrVal);
        VariantClear(&version);
        if (self->duringUpdatesAvailable)
            self->duringUpdatesAvailable();
        return self->updatesAnswer.load();
    }
    static VantrelBool WINAPI RecordUpdates(VARIANT version, void* context)
    {
        return static_cast<VantrelBool>(RecordUpdatesWide(version, context));
    }
    static void WINAPI AnswerChoice(int* choice, void* context)
    {
        auto* self = static_cast<CheckFixture*>(context);
        ++self->choiceCalls;
        self->choiceThread = GetCurrentThreadId();
        EXPECT_EQ(CHOICE_NONE, *choice) << "the choice is not preset";
        if (self->duringUserChoice)
            self->duringUserChoice();
        *choice = self->choiceAnswer.load();
    }
    static void WINAPI RecordClose(void* context)
    {
        auto* self = static_cast<CheckFixture*>(context);
        ++self->closeCalls;
        self->closeThread = GetCurrentThreadId();
    }

protected:
    // OnUpdatesAvailable registered as a function whose result fills the
    // whole register (for the low-byte rule).
    void AnswerUpdatesWithWideResult()
    {
        Set_OnUpdatesAvailable(reinterpret_cast<VantrelOnUpdatesAvailable>(
                                   reinterpret_cast<void (*)()>(&CheckFixture::RecordUpdatesWide)),
                               this);
    }

private:
    ScheduledCheckStart m_previousStart = nullptr;
};
