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

namespace {

ProgressHandOver::Outcome NeverFor(DWORD code)
{
    ProgressHandOver::Outcome never;
    never.state = ProgressHandOver::State::Never;
    never.code = code ? code : ERROR_CAN_NOT_COMPLETE;
    return never;
}

}  // namespace

bool ProgressHandOver::SetUp(HWND dialog, HWND progressBar)
{
    Outcome up;
    up.state = State::Up;
    up.dialog = dialog;
    up.progressBar = progressBar;
    const Outcome stands = Decide(up);
    return stands.state == State::Up && stands.dialog == dialog;
}

void ProgressHandOver::SetNever(DWORD code)
{
    Decide(NeverFor(code));
}

ProgressHandOver::Outcome ProgressHandOver::GiveUp(DWORD code)
{
    return Decide(NeverFor(code));
}

ProgressHandOver::Outcome ProgressHandOver::Decide(const Outcome& outcome)
{
    Outcome stands;
    {
        ExclusiveLock hold(m_lock);
        if (m_outcome.state == State::Pending)
            m_outcome = outcome;
        stands = m_outcome;
    }
    WakeAllConditionVariable(&m_decided);
    return stands;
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
