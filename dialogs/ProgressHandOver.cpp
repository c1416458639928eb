#include "dialogs/ProgressHandOver.h"

namespace {

class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&m_lock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& m_lock;
};

}  // namespace

void ProgressHandOver::Reset()
{
    ExclusiveLock hold(m_lock);
    m_outcome = Outcome();
}

void ProgressHandOver::SetUp(HWND dialog, HWND progressBar)
{
    Outcome up;
    up.state = State::Up;
    up.dialog = dialog;
    up.progressBar = progressBar;
    Decide(up);
}

void ProgressHandOver::SetNever(DWORD code)
{
    Outcome never;
    never.state = State::Never;
    never.code = code ? code : ERROR_CAN_NOT_COMPLETE;
    Decide(never);
}

void ProgressHandOver::Decide(const Outcome& outcome)
{
    {
        ExclusiveLock hold(m_lock);
        if (m_outcome.state != State::Pending)
            return;
        m_outcome = outcome;
    }
    WakeAllConditionVariable(&m_decided);
}

ProgressHandOver::Outcome ProgressHandOver::Wait(DWORD milliseconds) const
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    ExclusiveLock hold(m_lock);
    while (m_outcome.state == State::Pending) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            break;
        // Wakes early on a decision; a spurious wake-up goes round again.
        SleepConditionVariableSRW(&m_decided, &m_lock, static_cast<DWORD>(deadline - now), 0);
    }
    return m_outcome;
}
