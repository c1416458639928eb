#include "engine/host/Callbacks.h"

#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "platform/WorkerThread.h"

namespace {

// A worker that the stop routine gave up on no longer speaks to the host.
bool MayCallHost()
{
    return !platform::CurrentWorkerAbandoned();
}

}  // namespace

void CallOnError(DWORD code)
{
    const auto callback = g_callbacks.onError.Load();
    if (callback.pfn && MayCallHost())
        platform::Guarded([&] { callback.pfn(code, callback.context); });
}

void CallOnCloseApplication()
{
    const auto callback = g_callbacks.onCloseApplication.Load();
    if (callback.pfn && MayCallHost())
        platform::Guarded([&] { callback.pfn(callback.context); });
}

void CallOnDownloadComplete(const platform::WString& path, bool silent)
{
    const auto callback = g_callbacks.onDownloadComplete.Load();
    if (!callback.pfn || !MayCallHost())
        return;
    VARIANT pathArgument = platform::Variant::MakeBstr(path);
    VARIANT silentArgument;
    VariantInit(&silentArgument);
    silentArgument.vt = VT_BOOL;
    silentArgument.boolVal = silent ? VARIANT_TRUE : VARIANT_FALSE;
    platform::Guarded([&] { callback.pfn(pathArgument, silentArgument, callback.context); });
}

bool CallOnUpdatesAvailable(const platform::WString& newVersion)
{
    const auto callback = g_callbacks.onUpdatesAvailable.Load();
    if (!callback.pfn || !MayCallHost())
        return false;
    VARIANT version = platform::Variant::MakeBstr(newVersion);
    // Only the low byte counts, whatever the host's compiler left above it.
    return platform::Guarded(false, [&] { return (callback.pfn(version, callback.context) & 0xFF) != 0; });
}

void CallOnNoUpdatesAvailable()
{
    const auto callback = g_callbacks.onNoUpdatesAvailable.Load();
    if (callback.pfn && MayCallHost())
        platform::Guarded([&] { callback.pfn(callback.context); });
}

bool CallOnUserChoice(int* choice)
{
    const auto callback = g_callbacks.onUserChoice.Load();
    if (!callback.pfn)
        return false;
    if (MayCallHost())
        platform::Guarded([&] { callback.pfn(choice, callback.context); });
    return true;
}
