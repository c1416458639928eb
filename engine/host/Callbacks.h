// The host's callbacks: one slot per callback, each a function and the
// context that goes back to it as its last argument.
#pragma once

#include <atomic>

#include "include/VantrelUpdate.h"
#include "platform/WideString.h"

// Written by the Set_On* exports without a lock. The function and its
// context are stored and read as one value, so a caller always calls a
// function with its own context; a slot changed while work runs gives either
// the old or the new callback for an event under way.
template <typename Function>
struct CallbackSlot {
    struct Entry {
        Function pfn;
        void* context;
    };
    std::atomic<Entry> entry{Entry{nullptr, nullptr}};

    void Store(Function function, void* context) { entry.store(Entry{function, context}); }
    Entry Load() const { return entry.load(); }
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
// An exception thrown by the host's code stops here. A worker that a stop
// has given up on calls nothing any more.
void CallOnError(DWORD code);
// Whether the host handles the offered update itself: the low byte of its
// answer; false when nothing is registered (or the call is not made).
bool CallOnUpdatesAvailable(const platform::WString& newVersion);
void CallOnNoUpdatesAvailable();
// `choice` is preset by the caller; the host may change it. False when no
// callback is registered, so the library asks in its own dialog; true when
// one is (a worker given up on leaves the preset without calling it).
bool CallOnUserChoice(int* choice);
void CallOnCloseApplication();
// `path` and `silent` reach the host as VARIANTs made for the call (VT_BSTR,
// VT_BOOL), which belong to the host from then on.
void CallOnDownloadComplete(const platform::WString& path, bool silent);
