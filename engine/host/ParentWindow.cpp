#include "engine/host/ParentWindow.h"

#include "engine/settings/LibSettings.h"

// g_parentWnd is changed only under the settings lock, together with the
// settings' copy, so that a reader of either never sees one without the
// other.

bool AttachParentWindow(HWND window)
{
    if (!window)
        return false;
    g_settings.Modify([window](SettingsFields& f) {
        g_parentWnd.Detach();
        g_parentWnd.Attach(window);
        f.m_pParentWnd = window;
    });
    return true;
}

void DetachParentWindow()
{
    g_settings.Modify([](SettingsFields& f) {
        g_parentWnd.Detach();
        f.m_pParentWnd = nullptr;
    });
}
