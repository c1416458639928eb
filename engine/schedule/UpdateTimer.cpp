#include "engine/schedule/UpdateTimer.h"

#include "engine/host/StopState.h"
#include "engine/schedule/ScheduledCheckStart.h"

using platform::ScopedLock;
using platform::UniqueHandle;
using platform::WorkerThread;

namespace {

void WaitForThread(const std::shared_ptr<WorkerThread>& thread)
{
    if (thread && thread->Id() != GetCurrentThreadId())
        thread->Wait(UpdateTimerBlock::kStopWaitMs);
}

}  // namespace

bool UpdateTimerBlock::Arm(const FILETIME& due)
{
    Stop();

    auto arming = std::make_shared<Arming>();
    arming->hStopEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    arming->hTimer.Reset(CreateWaitableTimerW(nullptr, TRUE, nullptr));
    if (!arming->hStopEvent || !arming->hTimer)
        return false;
    LARGE_INTEGER dueTime;
    dueTime.LowPart = due.dwLowDateTime;
    dueTime.HighPart = static_cast<LONG>(due.dwHighDateTime);
    if (dueTime.QuadPart <= 0)
        dueTime.QuadPart = 0;  // before 1601, or zero: due at once
    if (!SetWaitableTimer(arming->hTimer.Get(), &dueTime, 0, nullptr, nullptr, FALSE))
        return false;

    std::shared_ptr<WorkerThread> replaced;
    {
        ScopedLock hold(m_lock);
        // Nothing is armed while a stop runs, nor ever by a worker a stop
        // gave up on (a host callback on it may still ask for the schedule
        // once the stop has returned). A stop marks its workers before it
        // stops the schedule for the last time, under this lock.
        if (IsStopping() || platform::CurrentWorkerAbandoned())
            return false;
        // Started under the lock, so that a stop finds the arming together
        // with its thread. The thread takes the lock before it acts.
        std::shared_ptr<WorkerThread> thread = WorkerThread::Start([arming] { return UpdateTimerThreadProc(arming); });
        if (!thread)
            return false;
        // Another thread may have armed since the stop above: that arming is
        // replaced here, so none is ever out of reach of a stop.
        if (m_current)
            SetEvent(m_current->hStopEvent.Get());
        replaced = std::move(m_thread);
        m_current = arming;
        m_thread = std::move(thread);
        m_dueTime = due;
    }
    WaitForThread(replaced);
    return true;
}

void UpdateTimerBlock::Disarm(std::shared_ptr<WorkerThread>& thread)
{
    std::shared_ptr<Arming> arming;
    {
        ScopedLock hold(m_lock);
        arming = std::move(m_current);
        thread = m_thread;
    }
    if (arming)
        SetEvent(arming->hStopEvent.Get());
}

void UpdateTimerBlock::Stop()
{
    std::shared_ptr<WorkerThread> thread;
    Disarm(thread);
    WaitForThread(thread);
}

bool UpdateTimerBlock::Armed()
{
    ScopedLock hold(m_lock);
    return m_current != nullptr;
}

std::shared_ptr<WorkerThread> UpdateTimerBlock::TimerThread()
{
    ScopedLock hold(m_lock);
    return m_thread;
}

FILETIME UpdateTimerBlock::DueTime()
{
    ScopedLock hold(m_lock);
    return m_dueTime;
}

void UpdateTimerBlock::SetDueTime(const FILETIME& due)
{
    ScopedLock hold(m_lock);
    m_dueTime = due;
}

void UpdateTimerBlock::Fire(const std::shared_ptr<Arming>& arming)
{
    ScopedLock hold(m_lock);
    // A stop takes the arming out under this lock before it signals it: an
    // arming that is no longer the current one was stopped, whatever the
    // wait said.
    if (m_current != arming || IsStopping())
        return;
    m_current.reset();  // fired: the schedule is idle again
    StartScheduledCheck();
}

DWORD UpdateTimerBlock::UpdateTimerThreadProc(const std::shared_ptr<Arming>& arming)
{
    // The stop event comes first: when both are signalled, the stop wins.
    HANDLE waits[2] = {arming->hStopEvent.Get(), arming->hTimer.Get()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
        g_updateTimer.Fire(arming);
    CancelWaitableTimer(arming->hTimer.Get());
    return 0;
}
