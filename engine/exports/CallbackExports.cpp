// The callback exports: each stores the context, then the function, into its
// slot; NULL empties the slot.
#include "engine/host/Callbacks.h"

extern "C" {

void WINAPI Set_OnCloseApplication(VantrelOnCloseApplication callback, void* context)
{
    g_callbacks.onCloseApplication.Store(callback, context);
}

void WINAPI Set_OnUpdatesAvailable(VantrelOnUpdatesAvailable callback, void* context)
{
    g_callbacks.onUpdatesAvailable.Store(callback, context);
}

void WINAPI Set_OnNoUpdatesAvailable(VantrelOnNoUpdatesAvailable callback, void* context)
{
    g_callbacks.onNoUpdatesAvailable.Store(callback, context);
}

void WINAPI Set_OnUserChoice(VantrelOnUserChoice callback, void* context)
{
    g_callbacks.onUserChoice.Store(callback, context);
}

void WINAPI Set_OnError(VantrelOnError callback, void* context)
{
    g_callbacks.onError.Store(callback, context);
}

void WINAPI Set_OnDownloadComplete(VantrelOnDownloadComplete callback, void* context)
{
    g_callbacks.onDownloadComplete.Store(callback, context);
}

void WINAPI Set_OnRunInstall(void*)
{
}

}  // extern "C"
