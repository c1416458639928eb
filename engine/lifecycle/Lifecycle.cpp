#include "engine/lifecycle/Lifecycle.h"

#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/UtcDate.h"
#include "engine/check/ManualCheck.h"
#include "engine/install/Installation.h"
#include "engine/install/LibProxy.h"
#include "engine/host/ParentWindow.h"
#include "engine/host/StopState.h"
#include "engine/lifecycle/StopRoutine.h"
#include "engine/net/UrlSplit.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/Statistics.h"

using platform::WString;

namespace {

// True when the stored next check time has come: both times are valid
// dates and the stored one is not later than now, where times less than
// half a second apart count as equal.
bool NextCheckTimeHasCome()
{
    const SYSTEMTIME next = g_settings.Get(&SettingsFields::m_timerUpdateVal);
    double nowDate = 0;
    double nextDate = 0;
    if (!platform::ToOleDate(platform::NowUtc(), nowDate) || !platform::ToOleDate(next, nextDate))
        return false;
    return nextDate <= nowDate || nextDate - nowDate < platform::kHalfSecondInDays;
}

// "Remind me later" was chosen in the last run's manual check. With "On
// program launch" the schedule brings the check; with Daily, Weekly or
// Monthly it does once the next check time has come; with any other
// frequency ("No", and values outside 1 to 4, negative ones too) nothing
// would, so the manual check runs now.
void ResolvePendingReminder()
{
    if (!g_settings.Get(&SettingsFields::manualCheckLater))
        return;
    const int frequency = g_settings.Get(&SettingsFields::timerUpdate);
    bool clear = true;
    if (frequency >= CHECK_DAILY && frequency <= CHECK_MONTHLY)
        clear = NextCheckTimeHasCome();
    else if (frequency != CHECK_ON_LAUNCH)
        CheckManually();
    if (clear)
        g_settings.Set(&SettingsFields::manualCheckLater, false);
}

}  // namespace

int InitializeLibrary(const WString& url, const WString& versionText)
{
    MarkLibraryOpen();
    WString version = versionText;
    if (version.empty())
        CLibProxy::GetHostProductVersion(version);  // none: the version stays empty
    g_settings.Load();
    g_settings.Set(&SettingsFields::m_installedVersion, version);
    g_statistics.m_pSettings = &g_settings;

    // The manifest's parts. The scheme starts empty rather than at the last
    // URL's, so that a URL without http:// or https:// is refused by the
    // fetch instead of being fetched with an earlier scheme.
    WString host, path, scheme;
    if (!SplitUrl(host, path, platform::Variant::MakeBstr(url), scheme))
        return -1;
    g_settings.Modify([&](SettingsFields& f) {
        f.m_manifestHost = host;
        f.m_manifestPath = path;
        f.m_manifestScheme = scheme;
    });

    // An installation prepared during the last run goes first; a pending
    // reminder then waits for the launch after.
    if (g_settings.Get(&SettingsFields::isRunInstall))
        return RunPreparedInstallation() ? 1 : 0;

    ResolvePendingReminder();
    return 0;
}

HRESULT CloseLibrary()
{
    // From here until the next Update_Init nothing starts: the stop leaves
    // no worker behind, and none comes after it.
    MarkLibraryClosed();
    StopAllWork();
    return g_settings.Save();
}
