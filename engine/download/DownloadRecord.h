// One download as the threads that run it and those that wait for it or
// stop it share it: its parameters, its cancelled mark, its outcome, the
// file it writes, its progress window, and the moment its threads end.
#pragma once

#include <memory>
#include <utility>
#include <windows.h>

#include "dialogs/ProgressHandOver.h"
#include "platform/Handle.h"
#include "platform/Sync.h"
#include "platform/WideString.h"
#include "platform/WorkerThread.h"

class CLibSettings;
class CDownloadProgressDialog;
struct InternetHandles;

// The parameter record of the download and progress threads; one global,
// g_downloadParams, filled by every accepted Update_DownloadV2. The threads
// work on their record's copy, since the next download rewrites the global.
struct DownloadThreadParams {
    CLibSettings* pSettings;                // always g_settings
    CDownloadProgressDialog* pProgressDlg;  // always g_downloadProgressDlg
    bool showProgress;                      // the progress dialog is shown
};

// Made by Update_DownloadV2 for each download and shared by its threads and
// by whoever waits for it (the checks, the stop routine). It outlives the
// threads: once they have ended it still tells how the download ended.
class DownloadRecord {
public:
    enum class Outcome { Running, Completed, Failed, Cancelled };

    // `handles` are the ones the download's fetch keeps (g_downloadHandles),
    // aborted by Cancel.
    DownloadRecord(const DownloadThreadParams& params, InternetHandles& handles, platform::WString folder,
                   platform::WString host, platform::WString path, platform::WString scheme);
    DownloadRecord(const DownloadRecord&) = delete;
    DownloadRecord& operator=(const DownloadRecord&) = delete;

    // Fixed before the threads start.
    const DownloadThreadParams params;
    const platform::WString folder;  // as the caller gave it; "" for the temporary folder
    const platform::WString host;    // the link, split
    const platform::WString path;
    const platform::WString scheme;

    // From any thread (Cancel in the progress dialog, the stop routine):
    // marks the download cancelled, then aborts its transfer if one runs.
    // A download that has already ended keeps its outcome. Never waits for
    // the download thread.
    void Cancel();

    Outcome Result() const;
    // The whole file was written and the download was neither cancelled nor
    // stopped. False while it runs.
    bool Completed() const { return Result() == Outcome::Completed; }
    // The full path of the file this download created; empty before it
    // created one. A download that did not complete leaves its partial
    // file there.
    platform::WString FilePath() const;

    // Signalled once the download thread has done all its work (the host
    // told, its progress window gone, the guard released); stays signalled.
    // For MsgWaitForMultipleObjects.
    HANDLE EndedEvent() const { return m_ended.Get(); }
    // True when the download thread ended within `milliseconds`.
    bool WaitForEnd(DWORD milliseconds) const;

    // How the download finds its progress window (with showProgress).
    ProgressHandOver& Progress() { return m_progress; }

    // The download thread and the progress-dialog thread (null without
    // one), for a stop that must give up on the one and close the other's
    // window itself. Set once both run, before the record is published;
    // held weakly, since each thread holds its record. Null once a thread
    // object is gone.
    void SetThreads(const std::shared_ptr<platform::WorkerThread>& download,
                    const std::shared_ptr<platform::WorkerThread>& progress);
    std::shared_ptr<platform::WorkerThread> Thread() const;
    std::shared_ptr<platform::WorkerThread> ProgressThread() const;

    // For the download thread only.
    LONG& CancelMark() { return m_cancelled; }
    // Marks the transfer as running on g_downloadHandles, so that Cancel
    // aborts it; false (and nothing starts) when already cancelled.
    bool BeginTransfer();
    // The transfer's handles are closed: a later Cancel must not touch
    // g_downloadHandles, which the next download may be using.
    void EndTransfer();
    void SetFilePath(const platform::WString& filePath);
    // Fixes the outcome once: completed when `written` and not cancelled.
    Outcome Finish(bool written);
    void SignalEnded() { SetEvent(m_ended.Get()); }

private:
    InternetHandles& m_handles;
    mutable platform::CriticalSection m_lock;
    LONG m_cancelled = 0;  // read by the fetch without the lock
    bool m_transferring = false;
    Outcome m_outcome = Outcome::Running;
    platform::WString m_filePath;
    platform::UniqueHandle m_ended;
    ProgressHandOver m_progress;
    std::weak_ptr<platform::WorkerThread> m_thread;
    std::weak_ptr<platform::WorkerThread> m_progressThread;
};

// The record of the download started last. Constant-initialised, so it can
// be a module record that needs no construction at load; a reader gets the
// old record or the new one, never a torn pointer.
class DownloadSlot {
public:
    constexpr DownloadSlot() = default;
    DownloadSlot(const DownloadSlot&) = delete;
    DownloadSlot& operator=(const DownloadSlot&) = delete;

    void Replace(std::shared_ptr<DownloadRecord> record)
    {
        AcquireSRWLockExclusive(&m_lock);
        m_record.swap(record);
        ReleaseSRWLockExclusive(&m_lock);
        // the replaced record goes (when nobody else holds it) outside the lock
    }
    std::shared_ptr<DownloadRecord> Get() const
    {
        AcquireSRWLockShared(&m_lock);
        std::shared_ptr<DownloadRecord> record = m_record;
        ReleaseSRWLockShared(&m_lock);
        return record;
    }

private:
    mutable SRWLOCK m_lock = SRWLOCK_INIT;
    std::shared_ptr<DownloadRecord> m_record;
};
