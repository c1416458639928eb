#include "gui/metrics/DpiScale.h"

#include <algorithm>

#include "platform/Gdi.h"

CDpiScale g_dpiScale;

void CDpiScale::EnsureInitialized()
{
    InitOnceExecuteOnce(&m_once, InitializeOnce, this, nullptr);
}

BOOL CALLBACK CDpiScale::InitializeOnce(PINIT_ONCE, PVOID self, PVOID*)
{
    int dpiX = 0;
    int dpiY = 0;
    {
        platform::ScreenDC screen;
        if (screen) {
            dpiX = GetDeviceCaps(screen.Get(), LOGPIXELSX);
            dpiY = GetDeviceCaps(screen.Get(), LOGPIXELSY);
        }
    }
    static_cast<CDpiScale*>(self)->InitializeFrom(dpiX, dpiY);
    return TRUE;
}

void CDpiScale::InitializeFrom(int dpiX, int dpiY)
{
    if (dpiX <= 0)
        dpiX = 96;
    if (dpiY <= 0)
        dpiY = 96;
    m_scaleX = dpiX / 96.0;
    m_scaleY = dpiY / 96.0;
    m_initialized = true;
    // Only the horizontal scale gives the percent, and only the percent is
    // clamped: at 72 DPI the scales stay 0.75.
    m_percent = std::max(static_cast<int>(m_scaleX * 100), 100);
}
