// The download thread: the installer fetched into a file of its own.
#include "engine/download/Download.h"

#include "platform/Handle.h"
#include "engine/download/DownloadFileName.h"
#include "engine/download/DownloadProgress.h"
#include "engine/host/Callbacks.h"
#include "engine/settings/LibSettings.h"

using platform::WString;

namespace {

// The largest body accepted: the Content-Length is a 32-bit number.
const ULONGLONG kMaxDownloadBytes = 0xFFFFFFFFull;

// What the thread does on every way out, an exception included: the outcome
// fixed (failed unless it was fixed before), the progress window closed and
// its thread gone, the busy guard released for the next download, and the
// record's waiters woken.
class ThreadEnd {
public:
    ThreadEnd(DownloadRecord& record, DownloadProgressWindow& window) : m_record(record), m_window(window) {}
    ~ThreadEnd()
    {
        m_record.Finish(false);
        m_window.Close();
        g_downloadMutex.Release();
        m_record.SignalEnded();
    }
    ThreadEnd(const ThreadEnd&) = delete;
    ThreadEnd& operator=(const ThreadEnd&) = delete;

private:
    DownloadRecord& m_record;
    DownloadProgressWindow& m_window;
};

// The folder the file goes into, with its trailing backslash: the caller's,
// or the temporary folder for "".
DWORD TargetFolder(const WString& given, WString& folder)
{
    if (!given.empty()) {
        folder = WithTrailingBackslash(given);
        return ERROR_SUCCESS;
    }
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0) {
        const DWORD error = GetLastError();
        return error ? error : ERROR_PATH_NOT_FOUND;
    }
    if (length > MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    folder = WithTrailingBackslash(WString(buffer, length));
    return ERROR_SUCCESS;
}

bool WriteAll(HANDLE file, const char* data, DWORD size, DWORD& code)
{
    DWORD done = 0;
    if (!WriteFile(file, data, size, &done, nullptr)) {
        code = GetLastError();
        return false;
    }
    if (done != size) {
        code = ERROR_WRITE_FAULT;
        return false;
    }
    return true;
}

// The GET and the body into a new file. True when exactly the announced
// number of bytes was written; otherwise the fetch holds the code to report.
bool Transfer(DownloadRecord& record, HttpFetch& fetch, DownloadProgressWindow& window, const WString& folder,
              const WString& name, platform::UniqueHandle& file)
{
    if (!fetch.Open(g_settings.Get(&SettingsFields::proxy), record.host, record.path, record.scheme))
        return false;
    BodyRules rules;
    rules.lengthRequired = true;  // the server must say how much comes
    rules.limit = kMaxDownloadBytes;
    rules.pieceSize = kDownloadPieceSize;
    // The file is claimed only now that the server has answered with a
    // length and the progress window (when one is shown) is up: a refused
    // request, or a window that never came, leaves no file behind.
    rules.onLength = [&](ULONGLONG length, DWORD& code) {
        if (!window.Start(length, code))
            return false;
        WString filePath;
        code = ClaimUniqueFile(folder, name, filePath, file);
        if (code != ERROR_SUCCESS)
            return false;
        record.SetFilePath(filePath);
        g_settings.SetDownloadPath(filePath);
        return true;
    };
    ULONGLONG received = 0;
    return fetch.ReadBody(rules, [&](const char* data, DWORD size, DWORD& code) {
        if (!WriteAll(file.Get(), data, size, code))
            return false;
        received += size;
        window.Show(received);
        return true;
    });
}

}  // namespace

DWORD DownloadThreadProc(DownloadRecord& record, std::shared_ptr<platform::WorkerThread> progressThread)
{
    DownloadProgressWindow window(record, std::move(progressThread));
    ThreadEnd end(record, window);

    // Each failure keeps the code taken where it happened; it is reported
    // only at the end, and not at all when the download was cancelled.
    DWORD failure = ERROR_SUCCESS;
    bool written = false;
    WString folder;
    const WString name = DownloadFileName(record.path);
    failure = TargetFolder(record.folder, folder);
    if (failure == ERROR_SUCCESS && !IsPlainFileName(name))
        failure = ERROR_INVALID_NAME;  // refused before anything is asked of the server
    if (failure == ERROR_SUCCESS && record.BeginTransfer()) {
        platform::UniqueHandle file;
        {
            // No overall deadline: a large file on a slow link is
            // legitimate; Cancel and the stop routine end it.
            HttpFetch fetch(g_downloadHandles, record.CancelMark(), FetchDeadline::None);
            fetch.DeferReport();
            written = Transfer(record, fetch, window, folder, name, file);
            failure = fetch.PendingReport();
        }  // the handles are closed here
        record.EndTransfer();
        file.Reset();  // closed before the host may open it
    }

    // The host hears of a completed download while its window still shows
    // it, and of a failure once the window has gone.
    const DownloadRecord::Outcome outcome = record.Finish(written);
    if (outcome == DownloadRecord::Outcome::Completed) {
        g_downloadIncomplete.store(0);
        CallOnDownloadComplete(record.FilePath(), !record.params.showProgress);
        window.Close();
    } else {
        window.Close();
        if (outcome == DownloadRecord::Outcome::Failed && failure != ERROR_SUCCESS)
            CallOnError(failure);
    }
    return 0;
}
