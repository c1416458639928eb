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
