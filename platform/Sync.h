// Locks: a re-entrant critical section with its scoped holder, the holders
// of a slim reader/writer lock, and the busy guard that marks work already
// running.
#pragma once

#include <windows.h>

namespace platform {

class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSectionAndSpinCount(&m_section, 0); }
    ~CriticalSection() { DeleteCriticalSection(&m_section); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() { EnterCriticalSection(&m_section); }
    void Unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedLock() { m_lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& m_lock;
};

// A slim reader/writer lock held for the scope: alone, or shared with other
// readers. The lock itself may be a constant-initialised SRWLOCK_INIT.
class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&m_lock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& m_lock;
};

class SharedLock {
public:
    explicit SharedLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockShared(&m_lock); }
    ~SharedLock() { ReleaseSRWLockShared(&m_lock); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SRWLOCK& m_lock;
};

// "Is this kind of work already running?" A count-1 semaphore rather than a
// mutex: it is not recursive (a second try on the same thread fails, as it
// must) and whichever thread ends the work may release it.
class BusyGuard {
public:
    BusyGuard() : m_semaphore(CreateSemaphoreW(nullptr, 1, 1, nullptr)) {}
    ~BusyGuard()
    {
        if (m_semaphore)
            CloseHandle(m_semaphore);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // Tries for `milliseconds` (1 ms by convention); true when obtained.
    bool TryAcquire(DWORD milliseconds = 1)
    {
        return m_semaphore && WaitForSingleObject(m_semaphore, milliseconds) == WAIT_OBJECT_0;
    }
    void Release() { ReleaseSemaphore(m_semaphore, 1, nullptr); }

private:
    HANDLE m_semaphore;
};

// Holds a BusyGuard obtained by TryAcquire until the scope ends.
class BusyScope {
public:
    explicit BusyScope(BusyGuard& guard, DWORD milliseconds = 1)
        : m_guard(guard), m_held(guard.TryAcquire(milliseconds)) {}
    ~BusyScope()
    {
        if (m_held)
            m_guard.Release();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    bool Held() const { return m_held; }

private:
    BusyGuard& m_guard;
    bool m_held;
};

}  // namespace platform
