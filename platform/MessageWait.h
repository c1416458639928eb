// Waiting on a handle without blocking the threads that send messages to
// the waiting one: a thread that owns windows (or whose windows own others')
// must keep answering sent messages while it waits, or a thread that creates
// or ends a window related to them blocks until the wait is over.
#pragma once

#include <windows.h>

namespace platform {

// Waits until `handle` is signalled or `milliseconds` have passed (INFINITE:
// no limit), handling the messages other threads send to this one meanwhile;
// posted messages stay queued. True when the handle was signalled.
inline bool WaitLettingSentMessagesThrough(HANDLE handle, DWORD milliseconds)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
            const ULONGLONG passed = GetTickCount64() - start;
            remaining = passed >= milliseconds ? 0 : static_cast<DWORD>(milliseconds - passed);
        }
        const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, remaining, QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke != WAIT_OBJECT_0 + 1)
            return false;  // the time is up, or the wait failed
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // handles the sent ones
    }
}

}  // namespace platform
