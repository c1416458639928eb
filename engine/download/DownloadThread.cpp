// The download thread: the installer fetched into a file of its own.
#include "engine/download/Download.h"

#include "platform/Handle.h"
#include "engine/download/DownloadFileName.h"
#include "engine/module/Callbacks.h"
#include "engine/settings/LibSettings.h"

using platform::WString;

namespace {

// The largest body accepted: the Content-Length is a 32-bit number.
const ULONGLONG kMaxDownloadBytes = 0xFFFFFFFFull;

// What the thread does on every way out, an exception included: the outcome
// fixed (failed unless it was fixed before), the busy guard released for the
// next download, and the record's waiters woken.
class ThreadEnd {
public:
    explicit ThreadEnd(DownloadRecord& record) : m_record(record) {}
    ~ThreadEnd()
    {
        m_record.Finish(false);
        g_downloadMutex.Release();
        m_record.SignalEnded();
    }
    ThreadEnd(const ThreadEnd&) = delete;
    ThreadEnd& operator=(const ThreadEnd&) = delete;

private:
    DownloadRecord& m_record;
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
bool Transfer(DownloadRecord& record, HttpFetch& fetch, const WString& folder, const WString& name,
              platform::UniqueHandle& file)
{
    if (!fetch.Open(record.host, record.path, record.scheme))
        return false;
    BodyRules rules;
    rules.lengthRequired = true;  // the server must say how much comes
    rules.limit = kMaxDownloadBytes;
    rules.pieceSize = kDownloadPieceSize;
    // The file is claimed only now that the server has answered with a
    // length: a refused request leaves no file behind.
    rules.onLength = [&](ULONGLONG, DWORD& code) {
        WString filePath;
        code = ClaimUniqueFile(folder, name, filePath, file);
        if (code != ERROR_SUCCESS)
            return false;
        record.SetFilePath(filePath);
        g_settings.Set(&SettingsFields::installFilePath, filePath);
        return true;
    };
    return fetch.ReadBody(rules, [&](const char* data, DWORD size, DWORD& code) {
        return WriteAll(file.Get(), data, size, code);
    });
}

}  // namespace

DWORD DownloadThreadProc(DownloadRecord& record)
{
    ThreadEnd end(record);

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
            HttpFetch fetch(g_downloadHandles, record.CancelMark());
            fetch.DeferReport();
            written = Transfer(record, fetch, folder, name, file);
            failure = fetch.PendingReport();
        }  // the handles are closed here
        record.EndTransfer();
        file.Reset();  // closed before the host may open it
    }

    const DownloadRecord::Outcome outcome = record.Finish(written);
    if (outcome == DownloadRecord::Outcome::Completed) {
        g_downloadIncomplete.store(0);
        CallOnDownloadComplete(record.FilePath(), !record.params.showProgress);
    } else if (outcome == DownloadRecord::Outcome::Failed && failure != ERROR_SUCCESS) {
        CallOnError(failure);
    }
    return 0;
}
