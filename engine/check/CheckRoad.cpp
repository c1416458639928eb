#include "engine/check/CheckRoad.h"

#include <memory>
#include <vector>

#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/MessageWait.h"
#include "platform/WorkerThread.h"
#include "resources/resource_ids.h"
#include "engine/check/UpdateDialogs.h"
#include "engine/check/UserChoice.h"
#include "engine/install/Versions.h"
#include "engine/download/Download.h"
#include "engine/install/Installation.h"
#include "engine/install/LibProxy.h"
#include "engine/host/Callbacks.h"
#include "engine/host/LibraryBoxes.h"
#include "engine/host/StopState.h"
#include "engine/net/ManifestSnapshot.h"
#include "engine/net/StatsSender.h"
#include "engine/schedule/NextCheckTime.h"
#include "engine/schedule/Schedule.h"
#include "engine/settings/LibSettings.h"
#include "engine/settings/LocalizedString.h"
#include "engine/stores/SkippedVersions.h"

using platform::WString;

const CheckPolicy kManualCheckPolicy = {false, false, true, &g_pManualCheckThread};
const CheckPolicy kScheduledCheckPolicy = {true, true, false, nullptr};

namespace {

bool IsPeriodic(int frequency)
{
    return frequency >= CHECK_DAILY && frequency <= CHECK_MONTHLY;
}

// Silent-update dialog results.
const int kSilentInstallNow = 6;
const int kSilentInstallNextLaunch = 7;
const int kSilentSkip = 5;

// One check, step by step. A step that can end the check says so by its
// result (each says which way round); the check then goes straight to its
// end.
//
// Two marks of its worker decide how far it goes once a stop has met it:
// cancelled, it starts no further step (it still acts on a choice or
// dialog result it already has, which is how a stop's answer is recorded);
// abandoned, it changes nothing any more: no setting, no schedule, no file,
// no callback.
class CheckRun {
public:
    CheckRun(const CheckPolicy& policy, const CheckThreadParams& params)
        : m_policy(policy), m_settings(*params.pSettings), m_worker(platform::CurrentWorker())
    {
    }

    void Run();

private:
    bool MayGoOn() const { return !IsStopping() && !(m_worker && m_worker->Cancelled()); }
    bool Live() const { return !(m_worker && m_worker->Abandoned()); }

    // The road's steps, in their order.
    HWND BoxOwner();
    void ShowAlreadyInProgress(HWND owner);
    bool ReadProductName();
    void StartStatistics();
    bool ReadOfferedVersion();
    bool PassesOverLastSkipped();
    bool OfferIsNewer();
    bool HostTakesOver();
    bool InstallerParametersChosen();
    bool TakesSilentRoad();
    void SilentRoad();
    void DialogRoad();
    void ActOnChoice(int choice);
    void ActOnSilentResult(int result, const DownloadRecord& download);

    // The installer from download_link, with or without the progress
    // dialog, waited for: its record when it completed, else null.
    std::shared_ptr<DownloadRecord> DownloadInstaller(bool showProgress);
    void InstallNow(const DownloadRecord& download);
    void PrepareNextLaunch(const DownloadRecord& download);
    // The completed download as the installation: its path, with the
    // parameters and HowToInstall2 this check chose, in one step (and the
    // flag for the next launch when `prepare`). Only here do a prepared
    // installation's three change, and always together.
    void StoreInstallation(const DownloadRecord& download, bool prepare);
    void Skip();

    // The schedule, with the frequency read anew for each decision.
    int Frequency() { return m_settings.Get(&SettingsFields::timerUpdate); }
    void Stamp();
    void StopTheSchedule();
    void Rearm();
    // A periodic schedule re-armed, a check on launch stamped, else nothing.
    void RearmOrStamp();

    const CheckPolicy& m_policy;
    CLibSettings& m_settings;
    const std::shared_ptr<platform::WorkerThread> m_worker;  // null when run on a thread of another kind
    ManifestSnapshot* m_manifest = nullptr;  // while Run runs
    WString m_installed;
    WString m_offered;
    InstallerChoice m_installer;  // as the minimum_version rule chose it
};

void CheckRun::Run()
{
    const HWND owner = BoxOwner();
    // The download guard is only a probe: no check starts while a download
    // is prepared or runs. Held: the check guard alone, to the end.
    if (!g_downloadMutex.TryAcquire(1)) {
        ShowAlreadyInProgress(owner);
        return;
    }
    platform::BusyScope checking(g_checkMutex);
    g_downloadMutex.Release();
    if (!checking.Held()) {
        ShowAlreadyInProgress(owner);
        return;
    }

    platform::ScopedComInit com;
    if (com.Result() != S_OK)
        return;
    ManifestSnapshot manifest;  // its document goes before COM does
    m_manifest = &manifest;

    if (!ReadProductName())
        return;
    StartStatistics();
    if (!ReadOfferedVersion())
        return;
    if (m_policy.passOverLastSkipped && PassesOverLastSkipped())
        return;
    if (!OfferIsNewer() || HostTakesOver() || !InstallerParametersChosen())
        return;
    if (TakesSilentRoad())
        SilentRoad();
    else
        DialogRoad();
}

HWND CheckRun::BoxOwner()
{
    return m_settings.Get(&SettingsFields::m_pParentWnd);
}

void CheckRun::ShowAlreadyInProgress(HWND owner)
{
    if (!MayGoOn())
        return;
    WString text;
    LoadLocalizedString(text, IDS_MSG_ALREADY_IN_PROGRESS, ConfiguredLanguageId());
    ShowLibraryBox(owner, text, m_settings.GetProductName(), MB_OK | MB_ICONWARNING);
}

bool CheckRun::ReadProductName()
{
    // The check's one fetch of the manifest: every tag below comes from it.
    if (!MayGoOn() || !m_manifest->Fetch())
        return false;
    WString productName;
    if (!m_manifest->TagText(L"product_name", productName))
        return false;
    if (!productName.empty() && Live())
        m_settings.SetPersistedText(&SettingsFields::ProductName, productName);
    return true;
}

void CheckRun::StartStatistics()
{
    if (!MayGoOn() || !m_settings.Get(&SettingsFields::isSendStats))
        return;
    StatisticLink link;
    link.given = true;
    link.present = m_manifest->TagText(L"statistic_link", link.text);
    StartSendStatsThread(link);  // runs beside the check, which does not wait for it
}

bool CheckRun::ReadOfferedVersion()
{
    if (!m_manifest->TagText(L"current_version", m_offered) || !Live())
        return false;
    m_settings.Set(&SettingsFields::m_newVersion, m_offered);
    m_installed = m_settings.Get(&SettingsFields::m_installedVersion);
    return true;
}

bool CheckRun::PassesOverLastSkipped()
{
    if (!MayGoOn())
        return true;  // ends the check
    std::vector<WString> skipped;
    WString last;  // an unreadable list has no last entry
    if (SUCCEEDED(g_skippedVersions.Read(skipped)) && !skipped.empty())
        last = skipped.back();
    if (last != m_offered)
        return false;
    RearmOrStamp();
    CallOnNoUpdatesAvailable();
    return true;
}

bool CheckRun::OfferIsNewer()
{
    if (!MayGoOn())
        return false;
    if (CLibProxy::CompareVersions(m_installed, m_offered) == kCandidateNewer)
        return true;
    CallOnNoUpdatesAvailable();  // the schedule stays as it is
    return false;
}

bool CheckRun::HostTakesOver()
{
    return !MayGoOn() || CallOnUpdatesAvailable(m_offered);
}

bool CheckRun::InstallerParametersChosen()
{
    if (!MayGoOn())
        return false;
    return ApplyMinimumVersionRule(
        [this](const wchar_t* tag, WString& value) { return Live() && m_manifest->TagText(tag, value); },
        m_installer);
}

bool CheckRun::TakesSilentRoad()
{
    if (!m_policy.offerSilentRoad || !m_settings.Get(&SettingsFields::isShowNewVersionDlg))
        return false;
    // The stored text, not the host's version it may stand for: empty is 0.
    const WString installed = m_settings.Get(&SettingsFields::m_installedVersion);
    return MajorVersionNumber(m_offered) <= MajorVersionNumber(installed);
}

void CheckRun::SilentRoad()
{
    const std::shared_ptr<DownloadRecord> download = DownloadInstaller(false);
    if (!download)
        return;  // the schedule is left as it was
    Stamp();     // whatever the frequency, before the dialog appears
    if (!Live())
        return;
    ActOnSilentResult(ShowSilentUpdateDialog(), *download);
}

void CheckRun::ActOnSilentResult(int result, const DownloadRecord& download)
{
    const int frequency = Frequency();
    switch (result) {
    case kSilentInstallNow:
    case kSilentInstallNextLaunch: {
        if (IsPeriodic(frequency))
            StopTheSchedule();
        Stamp();
        if (result == kSilentInstallNow)
            InstallNow(download);
        else
            PrepareNextLaunch(download);
        break;
    }
    case kSilentSkip:
        RearmOrStamp();
        Skip();
        break;
    default:
        if (frequency != CHECK_NO)
            Stamp();
        break;
    }
}

void CheckRun::DialogRoad()
{
    if (!MayGoOn())
        return;
    // The choice is acted on even when a stop has met the check meanwhile:
    // a dialog that the stop ended gives its outcome that way.
    ActOnChoice(CheckedChoice(AskUserChoice(WString(), m_manifest)));
}

void CheckRun::ActOnChoice(int choice)
{
    switch (choice) {
    case CHOICE_UPDATE_NOW:
    case CHOICE_NEXT_LAUNCH: {
        const int frequency = Frequency();
        if (IsPeriodic(frequency))
            StopTheSchedule();
        else if (frequency == CHECK_ON_LAUNCH)
            Stamp();
        const bool updateNow = choice == CHOICE_UPDATE_NOW;
        const std::shared_ptr<DownloadRecord> download = DownloadInstaller(updateNow);
        if (!download)
            return;  // nothing installed, nothing prepared
        Stamp();
        if (updateNow)
            InstallNow(*download);
        else
            PrepareNextLaunch(*download);
        break;
    }
    case CHOICE_REMIND_LATER:
        if (m_policy.remindAtNextLaunch) {
            StopTheSchedule();
            if (Live())
                m_settings.Set(&SettingsFields::manualCheckLater, true);
            break;
        }
        if (Frequency() == CHECK_NO && Live())
            m_settings.Set(&SettingsFields::timerUpdate, static_cast<int>(CHECK_DAILY));
        RearmOrStamp();
        break;
    case CHOICE_SKIP:
        RearmOrStamp();
        Skip();
        break;
    default:
        if (Frequency() != CHECK_NO)
            Stamp();
        break;
    }
}

std::shared_ptr<DownloadRecord> CheckRun::DownloadInstaller(bool showProgress)
{
    WString link;
    if (!MayGoOn() || !m_manifest->TagText(L"download_link", link))
        return nullptr;
    const std::shared_ptr<DownloadRecord> download = StartDownload(link, WString(), showProgress);
    if (!download)
        return nullptr;
    // No time limit: the download ends by completing, failing, its Cancel or
    // a stop.
    platform::WaitLettingSentMessagesThrough(download->EndedEvent(), INFINITE);
    if (!download->Completed() || !Live())
        return nullptr;
    return download;
}

void CheckRun::InstallNow(const DownloadRecord& download)
{
    if (!Live())
        return;
    // Written before the launcher starts: it reads HowToInstall2 from the file.
    StoreInstallation(download, false);
    m_settings.Save();
    const WString parameters = m_settings.Get(&SettingsFields::installFilePathParams);
    if (Live())
        InstallUpdate(download.FilePath(), parameters);  // OnCloseApplication on this thread
}

void CheckRun::PrepareNextLaunch(const DownloadRecord& download)
{
    if (!Live())
        return;
    // In memory only: Update_Close writes it, the next Update_Init installs.
    StoreInstallation(download, true);
}

void CheckRun::StoreInstallation(const DownloadRecord& download, bool prepare)
{
    const WString path = download.FilePath();
    m_settings.Modify([&](SettingsFields& f) {
        f.installFilePath = path;
        f.HowToInstall2 = m_installer.howToInstall2;
        if (m_installer.hasParameters)
            f.installFilePathParams = m_installer.parameters;
        if (prepare)
            f.isRunInstall = true;
    });
}

void CheckRun::Skip()
{
    if (Live())
        g_skippedVersions.Add(m_offered);
}

void CheckRun::Stamp()
{
    if (!Live())
        return;
    SYSTEMTIME next;
    NextCheckTime(Frequency(), &next);
    m_settings.Set(&SettingsFields::m_timerUpdateVal, next);
}

void CheckRun::StopTheSchedule()
{
    if (Live())
        StopSchedule();
}

void CheckRun::RearmOrStamp()
{
    const int frequency = Frequency();
    if (IsPeriodic(frequency))
        Rearm();
    else if (frequency == CHECK_ON_LAUNCH)
        Stamp();
}

void CheckRun::Rearm()
{
    if (!Live())
        return;
    Stamp();
    StopSchedule();
    StartSchedule();  // refused with its box while the last launcher still runs
}

}  // namespace

DWORD RunCheck(const CheckPolicy& policy, const CheckThreadParams& params)
{
    {
        CheckRun run(policy, params);
        run.Run();
    }
    if (policy.threadSlot)
        policy.threadSlot->ReleaseIf(GetCurrentThreadId());
    return 0;
}
