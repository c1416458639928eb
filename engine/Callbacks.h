// The host's callbacks: one slot per callback, each a function and the
// context that goes back to it as its last argument.
#pragma once

#include <atomic>

#include "../include/VantrelUpdate.h"

// Plain memory written by the Set_On* exports without a lock. A caller reads
// the function once, tests it and calls that same value, so a slot changed
// meanwhile gives either the old or the new callback, never a torn one.
template <typename Function>
struct CallbackSlot {
    std::atomic<Function> pfn{nullptr};
    std::atomic<void*> context{nullptr};

    void Store(Function function, void* newContext)
    {
        context.store(newContext);
        pfn.store(function);
    }
};

struct CallbackTable {
    CallbackSlot<VantrelOnCloseApplication> onCloseApplication;
    CallbackSlot<VantrelOnUpdatesAvailable> onUpdatesAvailable;
    CallbackSlot<VantrelOnNoUpdatesAvailable> onNoUpdatesAvailable;
    CallbackSlot<VantrelOnUserChoice> onUserChoice;
    CallbackSlot<VantrelOnError> onError;
    CallbackSlot<VantrelOnDownloadComplete> onDownloadComplete;
};

extern CallbackTable g_callbacks;

// Calls into the host, on the calling thread, when a callback is registered.
// An exception thrown by the host's code stops here.
void CallOnError(DWORD code);
void CallOnCloseApplication();
