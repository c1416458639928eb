// The schedule's timer block (g_updateTimer): the one-shot timer that starts
// the scheduled check at the next check time, and the thread that waits on
// it.
//
// Every arming has its own unnamed waitable timer and its own stop event,
// handed to its own timer thread together with the due time. So a stop
// always reaches the thread it meant, a late old thread never waits on a
// newer arming's event, and no other program can open, cancel or move the
// timer. At most one arming waits at any time: arming again stops the one
// before. Timer threads are workers of the library (they pin the module);
// a stop waits for the thread it stopped, bounded.
#pragma once

#include <memory>
#include <windows.h>

#include "platform/Handle.h"
#include "platform/Sync.h"
#include "platform/WorkerThread.h"

class UpdateTimerBlock {
public:
    // How long a stop waits for the timer thread it stopped.
    static constexpr DWORD kStopWaitMs = 2000;

    UpdateTimerBlock() = default;
    ~UpdateTimerBlock() = default;
    UpdateTimerBlock(const UpdateTimerBlock&) = delete;
    UpdateTimerBlock& operator=(const UpdateTimerBlock&) = delete;

    // Arms a new one-shot timer, due at `due` (UTC; a time in the past fires
    // at once), with a timer thread of its own that starts the scheduled
    // check once when it fires. An arming that still waits is stopped first.
    // Arms nothing while a stop runs, on a worker that a stop gave up on, or
    // when the timer, its event or its thread cannot be made: false then.
    bool Arm(const FILETIME& due);

    // Stops the arming that waits, if any (its thread ends without starting
    // a check; a stop that meets the due time wins), then waits up to
    // kStopWaitMs for the timer thread started last to end, unless that is
    // the calling thread. Harmless when nothing is armed.
    void Stop();

    // An arming waits for its due time.
    bool Armed();
    // The timer thread started last (it may have ended); null before the
    // first arming.
    std::shared_ptr<platform::WorkerThread> TimerThread();

    // The due time of the last arming, or of the last next check time
    // computed (NextCheckTime writes it); zero at load.
    FILETIME DueTime();
    void SetDueTime(const FILETIME& due);

private:
    struct Arming {
        platform::UniqueHandle hStopEvent;  // manual reset: once stopped, stopped for good
        platform::UniqueHandle hTimer;
    };

    static DWORD UpdateTimerThreadProc(const std::shared_ptr<Arming>& arming);
    // The timer of `arming` has fired: starts the scheduled check unless the
    // arming was stopped or replaced meanwhile, or a stop runs.
    void Fire(const std::shared_ptr<Arming>& arming);
    // Takes the waiting arming out (it no longer fires) and signals it.
    void Disarm(std::shared_ptr<platform::WorkerThread>& thread);

    platform::CriticalSection m_lock;
    FILETIME m_dueTime{};
    std::shared_ptr<Arming> m_current;                // the arming that waits; null when idle
    std::shared_ptr<platform::WorkerThread> m_thread;  // the timer thread started last
};

extern UpdateTimerBlock g_updateTimer;
