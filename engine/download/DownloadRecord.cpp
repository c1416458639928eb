#include "engine/download/DownloadRecord.h"

#include <new>

#include "engine/net/HttpFetch.h"

using platform::ScopedLock;
using platform::WString;

DownloadRecord::DownloadRecord(const DownloadThreadParams& threadParams, InternetHandles& handles,
                               WString destFolder, WString linkHost, WString linkPath, WString linkScheme)
    : params(threadParams),
      folder(std::move(destFolder)),
      host(std::move(linkHost)),
      path(std::move(linkPath)),
      scheme(std::move(linkScheme)),
      m_handles(handles),
      m_ended(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!m_ended)
        throw std::bad_alloc();
}

void DownloadRecord::Cancel()
{
    ScopedLock hold(m_lock);
    if (m_outcome != Outcome::Running)
        return;
    // Marked first: whatever the aborted calls answer, the download then
    // ends without a report.
    InterlockedExchange(&m_cancelled, 1);
    if (m_transferring)
        AbortFetch(m_handles);
}

DownloadRecord::Outcome DownloadRecord::Result() const
{
    ScopedLock hold(m_lock);
    return m_outcome;
}

WString DownloadRecord::FilePath() const
{
    ScopedLock hold(m_lock);
    return m_filePath;
}

bool DownloadRecord::WaitForEnd(DWORD milliseconds) const
{
    return WaitForSingleObject(m_ended.Get(), milliseconds) == WAIT_OBJECT_0;
}

bool DownloadRecord::BeginTransfer()
{
    ScopedLock hold(m_lock);
    if (InterlockedCompareExchange(&m_cancelled, 0, 0) != 0)
        return false;
    m_transferring = true;
    return true;
}

void DownloadRecord::EndTransfer()
{
    ScopedLock hold(m_lock);
    m_transferring = false;
}

void DownloadRecord::SetFilePath(const WString& filePath)
{
    ScopedLock hold(m_lock);
    m_filePath = filePath;
}

DownloadRecord::Outcome DownloadRecord::Finish(bool written)
{
    ScopedLock hold(m_lock);
    if (m_outcome == Outcome::Running) {
        // A cancel that came after the last byte still wins: the user said
        // no, so the file is not offered for installation.
        if (InterlockedCompareExchange(&m_cancelled, 0, 0) != 0)
            m_outcome = Outcome::Cancelled;
        else
            m_outcome = written ? Outcome::Completed : Outcome::Failed;
    }
    return m_outcome;
}

void DownloadRecord::SetThreads(const std::shared_ptr<platform::WorkerThread>& download,
                                const std::shared_ptr<platform::WorkerThread>& progress)
{
    ScopedLock hold(m_lock);
    m_thread = download;
    m_progressThread = progress;
}

std::shared_ptr<platform::WorkerThread> DownloadRecord::Thread() const
{
    ScopedLock hold(m_lock);
    return m_thread.lock();
}

std::shared_ptr<platform::WorkerThread> DownloadRecord::ProgressThread() const
{
    ScopedLock hold(m_lock);
    return m_progressThread.lock();
}
