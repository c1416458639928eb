#include "platform/WorkerThread.h"

#include <algorithm>

#include "platform/ExportBarrier.h"
#include "platform/ModulePath.h"
#include "platform/Sync.h"

namespace platform {

namespace {

// The running workers. Every running worker pins the module, so the registry
// outlives them all. Built when the module loads, not on first use: a
// function's static would take the runtime's guard lock, whose semaphore
// the static runtime never closes, and so leave a handle behind at every
// unload.
struct Registry {
    CriticalSection lock;
    std::vector<std::shared_ptr<WorkerThread>> running;
    bool refusing = false;
};

Registry g_registry;

Registry& TheRegistry()
{
    return g_registry;
}

void Unregister(const WorkerThread* worker, std::shared_ptr<WorkerThread>& keep)
{
    Registry& registry = TheRegistry();
    ScopedLock hold(registry.lock);
    auto& list = registry.running;
    auto found = std::find_if(list.begin(), list.end(),
                              [worker](const std::shared_ptr<WorkerThread>& w) { return w.get() == worker; });
    if (found != list.end()) {
        keep = std::move(*found);
        list.erase(found);
    }
}

}  // namespace

std::shared_ptr<WorkerThread> WorkerThread::Start(Body body)
{
    std::shared_ptr<WorkerThread> worker(new WorkerThread);
    worker->m_body = std::move(body);

    // The pin is taken here, before the thread exists, so the module cannot
    // go between the thread's creation and its first instruction.
    HMODULE pin = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThisModule), &pin))
        return nullptr;

    Registry& registry = TheRegistry();
    ScopedLock hold(registry.lock);
    if (registry.refusing) {
        FreeLibrary(pin);
        SetLastError(ERROR_INVALID_STATE);
        return nullptr;
    }
    // Registered before the thread exists, so that nothing can fail once it
    // runs. The thread starts at once (a suspended one would have to be
    // resumed, which can fail and leave it pinning the module for ever); its
    // handle is in place before anyone can see the registry, since the
    // thread's own end takes this lock too.
    try {
        registry.running.push_back(worker);
    } catch (...) {
        FreeLibrary(pin);
        throw;
    }
    HANDLE handle = CreateThread(nullptr, 0, &WorkerThread::Trampoline, worker.get(), 0, &worker->m_id);
    if (!handle) {
        registry.running.pop_back();
        FreeLibrary(pin);
        return nullptr;
    }
    worker->m_handle.Reset(handle);
    return worker;
}

DWORD WINAPI WorkerThread::Trampoline(void* parameter)
{
    WorkerThread* self = static_cast<WorkerThread*>(parameter);
    const DWORD code = Guarded(DWORD(0), [self] { return self->m_body(); });

    // Drop the registry's reference outside its lock; when it was the last
    // one the object goes here, which is allowed on its own thread.
    std::shared_ptr<WorkerThread> keep;
    Unregister(self, keep);
    keep.reset();

    HMODULE pin = ThisModule();
    FreeLibraryAndExitThread(pin, code);
}

bool WorkerThread::Wait(DWORD milliseconds) const
{
    return WaitForSingleObject(m_handle.Get(), milliseconds) == WAIT_OBJECT_0;
}

void RefuseNewWorkers(bool refuse)
{
    Registry& registry = TheRegistry();
    ScopedLock hold(registry.lock);
    registry.refusing = refuse;
}

bool NewWorkersRefused()
{
    Registry& registry = TheRegistry();
    ScopedLock hold(registry.lock);
    return registry.refusing;
}

std::vector<std::shared_ptr<WorkerThread>> RunningWorkers()
{
    Registry& registry = TheRegistry();
    ScopedLock hold(registry.lock);
    return registry.running;
}

std::shared_ptr<WorkerThread> CurrentWorker()
{
    const DWORD self = GetCurrentThreadId();
    Registry& registry = TheRegistry();
    ScopedLock hold(registry.lock);
    for (const std::shared_ptr<WorkerThread>& worker : registry.running) {
        if (worker->Id() == self)
            return worker;
    }
    return nullptr;
}

bool CurrentWorkerCancelled()
{
    const std::shared_ptr<WorkerThread> worker = CurrentWorker();
    return worker && worker->Cancelled();
}

bool CurrentWorkerAbandoned()
{
    const std::shared_ptr<WorkerThread> worker = CurrentWorker();
    return worker && worker->Abandoned();
}

}  // namespace platform
