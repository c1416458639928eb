#include "engine/module/Callbacks.h"

#include "platform/Com.h"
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

void CallOnDownloadComplete(const platform::WString& path, bool silent)
{
    const auto callback = g_callbacks.onDownloadComplete.Load();
    if (!callback.pfn)
        return;
    VARIANT pathArgument = platform::Variant::MakeBstr(path);
    VARIANT silentArgument;
    VariantInit(&silentArgument);
    silentArgument.vt = VT_BOOL;
    silentArgument.boolVal = silent ? VARIANT_TRUE : VARIANT_FALSE;
    platform::Guarded([&] { callback.pfn(pathArgument, silentArgument, callback.context); });
}
