// Worker threads of the library.
//
// A WorkerThread is shared: whoever started it, the registry of running
// workers and the thread itself each hold a reference, so the object and its
// wait handle stay valid after the thread has ended and as long as anyone
// may still wait on it. While it runs, the thread also holds a reference on
// this module, so the library cannot be unloaded under it: it ends through
// FreeLibraryAndExitThread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>
#include <windows.h>

#include "platform/Handle.h"

namespace platform {

class WorkerThread {
public:
    using Body = std::function<DWORD()>;

    // Starts `body` on a new thread. Null when the thread cannot be created,
    // or new workers are refused (nothing runs then).
    static std::shared_ptr<WorkerThread> Start(Body body);

    ~WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    HANDLE Handle() const { return m_handle.Get(); }
    DWORD Id() const { return m_id; }
    // True when the thread ended within `milliseconds`.
    bool Wait(DWORD milliseconds) const;

    // The marks a stop leaves on the workers it meets; neither is ever
    // cleared. Cancelled: the worker is to end soon and start nothing new
    // (it may still record the outcome the stop gave it). Abandoned: the stop
    // gave up waiting for it; from then on it shows nothing, tells the host
    // nothing, changes no setting and arms nothing.
    void MarkCancelled() { m_cancelled.store(true); }
    bool Cancelled() const { return m_cancelled.load(); }
    void MarkAbandoned()
    {
        m_cancelled.store(true);
        m_abandoned.store(true);
    }
    bool Abandoned() const { return m_abandoned.load(); }

private:
    WorkerThread() = default;
    static DWORD WINAPI Trampoline(void* parameter);

    UniqueHandle m_handle;
    DWORD m_id = 0;
    Body m_body;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_abandoned{false};
};

// While refused, WorkerThread::Start starts nothing (null, last error
// ERROR_INVALID_STATE), whoever asks: for a library that its host has
// closed, so that nothing of it runs on, or keeps it loaded, until the host
// opens it again. The registry lock orders a refusal against every start:
// a worker registered before it is among RunningWorkers() afterwards.
void RefuseNewWorkers(bool refuse);
bool NewWorkersRefused();

// The threads that are running now (started through WorkerThread::Start and
// not yet ended), for whoever has to wait for all of them.
std::vector<std::shared_ptr<WorkerThread>> RunningWorkers();

// The worker that runs the calling thread; null on a thread the library did
// not start (a host thread).
std::shared_ptr<WorkerThread> CurrentWorker();

// Whether the calling thread is a worker that a stop has cancelled, or given
// up on; false on a host thread.
bool CurrentWorkerCancelled();
bool CurrentWorkerAbandoned();

}  // namespace platform
