// The most recently started worker of one kind, shared between the thread
// that starts it and those that wait for it or stop it.
#pragma once

#include <memory>
#include <utility>
#include <windows.h>

#include "platform/Sync.h"
#include "platform/WorkerThread.h"

namespace platform {

// Constant-initialised (usable as a global that needs no construction at
// load). A start replaces the worker in one step under the slot's lock, so a
// reader gets either the old worker or the new one, never a torn pointer. A
// replaced worker stays valid for whoever still holds it, and the registry
// of running workers holds it until its thread has ended.
class WorkerSlot {
public:
    constexpr WorkerSlot() = default;
    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;

    // Runs `start` under the slot's lock and keeps what it returns (null
    // when the thread could not be created). `start` must not wait for
    // anything that takes this slot.
    template <typename Start>
    std::shared_ptr<WorkerThread> Replace(Start&& start)
    {
        std::shared_ptr<WorkerThread> replaced;  // released after the lock
        ExclusiveLock hold(m_lock);
        m_worker.swap(replaced);  // a start that fails or throws leaves null
        m_worker = std::forward<Start>(start)();
        return m_worker;
    }

    // The worker started last; null when none was started or it was taken.
    std::shared_ptr<WorkerThread> Get()
    {
        SharedLock hold(m_lock);
        return m_worker;
    }

    // Empties the slot when it still holds the worker running on thread
    // `threadId` (a worker that ends lets go of its own entry, not of one
    // that replaced it).
    void ReleaseIf(DWORD threadId)
    {
        std::shared_ptr<WorkerThread> released;  // released after the lock
        ExclusiveLock hold(m_lock);
        if (m_worker && m_worker->Id() == threadId)
            m_worker.swap(released);
    }

    // Empties the slot and gives back what it held.
    std::shared_ptr<WorkerThread> Take()
    {
        std::shared_ptr<WorkerThread> worker;
        ExclusiveLock hold(m_lock);
        m_worker.swap(worker);
        return worker;
    }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
    std::shared_ptr<WorkerThread> m_worker;
};

}  // namespace platform
