#include "engine/module/Callbacks.h"

#include "platform/ExportBarrier.h"

void CallOnError(DWORD code)
{
    const auto callback = g_callbacks.onError.Load();
    if (callback.pfn)
        platform::Guarded([&] { callback.pfn(code, callback.context); });
}

void CallOnCloseApplication()
{
    const auto callback = g_callbacks.onCloseApplication.Load();
    if (callback.pfn)
        platform::Guarded([&] { callback.pfn(callback.context); });
}
