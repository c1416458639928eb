#include "engine/download/Download.h"

#include "platform/WorkerThread.h"
#include "dialogs/DownloadProgressDialog.h"
#include "engine/download/DownloadFileName.h"
#include "engine/download/DownloadProgress.h"
#include "engine/host/StopState.h"
#include "engine/settings/LibSettings.h"
#include "engine/net/UrlSplit.h"

using platform::WString;

namespace {

// Holds g_downloadMutex until it is handed to a started download thread.
class GuardUntilHandedOver {
public:
    GuardUntilHandedOver() : m_held(g_downloadMutex.TryAcquire(1)) {}
    ~GuardUntilHandedOver()
    {
        if (m_held)
            g_downloadMutex.Release();
    }
    GuardUntilHandedOver(const GuardUntilHandedOver&) = delete;
    GuardUntilHandedOver& operator=(const GuardUntilHandedOver&) = delete;

    bool Held() const { return m_held; }
    void HandOver() { m_held = false; }

private:
    bool m_held;
};

// Closes the progress window started for a download whose thread never
// started (the thread could not be made, or something threw), so that it
// does not stay up with nobody to close it.
class ProgressUntilHandedOver {
public:
    explicit ProgressUntilHandedOver(DownloadRecord& record) : m_record(record) {}
    ~ProgressUntilHandedOver()
    {
        if (!m_thread)
            return;
        m_record.Finish(false);
        DownloadProgressWindow(m_record, m_thread).Close();
    }
    ProgressUntilHandedOver(const ProgressUntilHandedOver&) = delete;
    ProgressUntilHandedOver& operator=(const ProgressUntilHandedOver&) = delete;

    void Set(std::shared_ptr<platform::WorkerThread> thread) { m_thread = std::move(thread); }
    const std::shared_ptr<platform::WorkerThread>& Thread() const { return m_thread; }
    void HandOver() { m_thread.reset(); }

private:
    DownloadRecord& m_record;
    std::shared_ptr<platform::WorkerThread> m_thread;
};

}  // namespace

std::shared_ptr<DownloadRecord> StartDownload(const WString& url, const WString& destFolder, bool showProgress)
{
    // Nothing new starts while a stop runs, nor once the library is closed;
    // refused before anything is written into the settings, which a later
    // Update_Close would save.
    if (IsStopping() || IsLibraryClosed())
        return nullptr;
    GuardUntilHandedOver guard;
    if (!guard.Held())
        return nullptr;  // a download is being prepared or runs

    // The scheme starts empty rather than at the last link's, so that a link
    // without http:// or https:// is refused by the fetch.
    WString host, path, scheme;
    SplitUrlText(url, host, path, scheme);
    g_settings.Modify([&](SettingsFields& f) {
        f.m_downloadHost = host;
        f.m_downloadPath = path;
        f.m_downloadScheme = scheme;
    });
    // A relative folder is the caller's current folder's, now.
    const WString folder = FullFolderPath(destFolder);
    g_settings.SetDownloadPath(folder);
    g_downloadParams.pSettings = &g_settings;
    g_downloadParams.pProgressDlg = &g_downloadProgressDlg;
    g_downloadParams.showProgress = showProgress;
    auto record = std::make_shared<DownloadRecord>(g_downloadParams, g_downloadHandles, folder, host, path, scheme);
    g_downloadIncomplete.store(1);

    ProgressUntilHandedOver progress(*record);
    if (showProgress) {
        g_downloadProgressDlg.SetSettings(&g_settings);
        progress.Set(platform::WorkerThread::Start([record] { return DownloadProgressThreadProc(*record); }));
        if (!progress.Thread()) {
            // The download goes on and reports that no window came.
            const DWORD error = GetLastError();
            record->Progress().SetNever(error ? error : ERROR_NOT_ENOUGH_MEMORY);
        }
    }

    Sleep(kDownloadStartPause);
    auto thread = platform::WorkerThread::Start(
        [record, progressThread = progress.Thread()] { return DownloadThreadProc(*record, progressThread); });
    if (!thread)
        return nullptr;
    record->SetThreads(thread, progress.Thread());
    progress.HandOver();  // the download thread closes the window at its end
    guard.HandOver();  // the thread releases it when it ends
    g_lastDownload.Replace(record);
    // A stop cancels the download it finds in g_lastDownload: one that began
    // while the stop ran, and that the stop may have missed, is cancelled
    // here before it transfers anything.
    if (IsStopping())
        record->Cancel();
    return record;
}
