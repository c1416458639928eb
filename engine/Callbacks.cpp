#include "Callbacks.h"

#include "../platform/ExportBarrier.h"

void CallOnError(DWORD code)
{
    const VantrelOnError function = g_callbacks.onError.pfn.load();
    if (!function)
        return;
    void* const context = g_callbacks.onError.context.load();
    platform::Guarded([&] { function(code, context); });
}

void CallOnCloseApplication()
{
    const VantrelOnCloseApplication function = g_callbacks.onCloseApplication.pfn.load();
    if (!function)
        return;
    void* const context = g_callbacks.onCloseApplication.context.load();
    platform::Guarded([&] { function(context); });
}
