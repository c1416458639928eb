#include "dialogs/UpdateDialogStop.h"

#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"
#include "resources/resource_ids.h"

namespace {

// Only a window of this process: a handle published by a dialog that has
// just ended may already name another program's window.
bool IsOurWindow(HWND window)
{
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

}  // namespace

bool SendCloseRequest(HWND window, DWORD timeout)
{
    if (!IsOurWindow(window))
        return false;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, WM_CLOSE_REQUEST, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, timeout, &answer) !=
           0;
}

bool PostInstallOnNextLaunchToSilentDialog()
{
    const HWND window = g_pSilentUpdateDlg.Window();
    if (!IsOurWindow(window))
        return false;
    return PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_INSTALL_ON_NEXT_LAUNCH, BN_CLICKED), 0) != FALSE;
}

void SendCloseRequestToSilentDialog()
{
    SendCloseRequest(g_pSilentUpdateDlg.Window());
}

void SendCloseRequestToNewVersionDialog()
{
    SendCloseRequest(g_pNewVersionDlg.Window());
}
