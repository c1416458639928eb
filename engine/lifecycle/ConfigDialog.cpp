#include "engine/lifecycle/ConfigDialog.h"

#include <atomic>
#include <windows.h>

#include "dialogs/LibSettingsDlg.h"
#include "engine/lifecycle/StopRoutine.h"
#include "engine/host/StopState.h"
#include "engine/schedule/Schedule.h"
#include "engine/settings/LibSettings.h"

namespace {

// Set while the dialog is open: one showing at a time, on any thread.
std::atomic<bool> g_configDialogOpen{false};

// The window that owns the dialog: the host's window when one is attached,
// else the calling thread's active window; its top-level window in either
// case, since that is the one the dialog disables.
HWND ConfigDialogOwner()
{
    HWND owner = g_settings.Get(&SettingsFields::m_pParentWnd);
    if (!owner || !IsWindow(owner))
        owner = GetActiveWindow();
    return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

}  // namespace

void ShowConfigDialog()
{
    if (IsStopping() || g_configDialogOpen.exchange(true))
        return;
    struct OpenEnds {
        ~OpenEnds() { g_configDialogOpen = false; }
    } openEnds;

    g_settingsDlg.m_pSettings = &g_settings;
    const int frequencyBefore = g_settings.Get(&SettingsFields::timerUpdate);
    if (g_settingsDlg.DoModal(ConfigDialogOwner()) != IDOK)
        return;
    // Closed by the host meanwhile (from another thread): what was saved
    // stays in memory, and nothing is stopped or armed for it.
    if (IsLibraryClosed() || g_settings.Get(&SettingsFields::timerUpdate) == frequencyBefore)
        return;
    StopAllWork();
    RearmSchedule();
}
