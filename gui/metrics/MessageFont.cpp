/*
 * Makes the dialogs' font by asking the system for its non-client metrics, in the structure size
 * that the running version accepts, and falls back to the default GUI font. The version answer is
 * kept in an atomic shared by all threads, so later fonts skip the query.
 */
#include "gui/metrics/MessageFont.h"

#include <cstring>

std::atomic<int> g_isVistaOrLater{-1};

namespace {

bool IsVistaOrLater()
{
    int known = g_isVistaOrLater.load();
    if (known >= 0)
        return known == 1;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    const bool vista = GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                       version.dwMajorVersion >= 6;
    // Racing threads find the same answer; the first one stores it.
    g_isVistaOrLater.compare_exchange_strong(known, vista ? 1 : 0);
    return g_isVistaOrLater.load() == 1;
}

HFONT CopyOfDefaultGuiFont()
{
    LOGFONTW logFont{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont))
        return nullptr;
    // A stock object is shared, so the caller gets a new font built from its description, which it
    // can delete.
    return CreateFontIndirectW(&logFont);
}

}  // namespace

BOOL QuerySystemNonClientMetrics(UINT size, NONCLIENTMETRICSW* metrics)
{
    return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, metrics, 0);
}

void CreateMessageFont(platform::Font& font, NonClientMetricsQuery query)
{
    // Systems before NT 6.0 know the structure without its last field, the
    // padded border width, and refuse the longer one.
    const UINT size = IsVistaOrLater() ? sizeof(NONCLIENTMETRICSW)
                                       : sizeof(NONCLIENTMETRICSW) - sizeof(int);
    static_assert(sizeof(NONCLIENTMETRICSW) == 504, "the NT 6.0 structure with its padded border width");
    NONCLIENTMETRICSW metrics;
    std::memset(&metrics, 0, sizeof(metrics));
    // The structure must state the same size as the call: 504 bytes from NT 6.0 on, 500 before.
    metrics.cbSize = size;
    HFONT made = nullptr;
    if (query(size, &metrics))
        made = CreateFontIndirectW(&metrics.lfMessageFont);
    // A refused query and a failed creation both leave `made` null and meet here.
    if (!made)
        made = CopyOfDefaultGuiFont();
    font.Reset(made);
}
