// Worker threads of the library.
//
// A WorkerThread is shared: whoever started it, the registry of running
// workers and the thread itself each hold a reference, so the object and its
// wait handle stay valid after the thread has ended and as long as anyone
// may still wait on it. While it runs, the thread also holds a reference on
// this module, so the library cannot be unloaded under it: it ends through
// FreeLibraryAndExitThread.
#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <windows.h>

#include "platform/Handle.h"

namespace platform {

class WorkerThread {
public:
    using Body = std::function<DWORD()>;

    // Starts `body` on a new thread. Null when the thread cannot be created
    // (nothing runs then).
    static std::shared_ptr<WorkerThread> Start(Body body);

    ~WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    HANDLE Handle() const { return m_handle.Get(); }
    DWORD Id() const { return m_id; }
    // True when the thread ended within `milliseconds`.
    bool Wait(DWORD milliseconds) const;

private:
    WorkerThread() = default;
    static DWORD WINAPI Trampoline(void* parameter);

    UniqueHandle m_handle;
    DWORD m_id = 0;
    Body m_body;
};

// The threads that are running now (started through WorkerThread::Start and
// not yet ended), for whoever has to wait for all of them.
std::vector<std::shared_ptr<WorkerThread>> RunningWorkers();

}  // namespace platform
