// The one GET sequence that every fetch of the library runs (manifest,
// what's-new page, installer, statistics), with its common error exit.
#pragma once

#include <functional>
#include <string>
#include <windows.h>
#include <wininet.h>

#include "platform/WideString.h"

// The WinINet handles of one kind of fetch. One module-wide record per kind,
// declared by the module that fetches with it, so that another thread can
// abort a transfer with AbortFetch.
// A plain record: zero at load, no constructor; empty (all handles null)
// whenever no fetch runs on it. Only HttpFetch and AbortFetch change its
// fields.
struct InternetHandles {
    HINTERNET hInternet;  // from InternetOpenW
    HINTERNET hConnect;   // from InternetConnectW
    HINTERNET hRequest;   // from HttpOpenRequestW
    // Set by AbortFetch before it closes the handles: the fetch then ends
    // without a report, whatever WinINet answers. Cleared when a fetch starts.
    LONG aborted;
    // Held while handles are created and stored, and while they are taken
    // out and closed; never across a call that waits on the network. Closing
    // a parent handle invalidates its children (and WinINet reuses handle
    // values at once), so the handles of a record are always closed request
    // first, and none is created from a parent that is being closed.
    SRWLOCK lock;
};

// Aborts the fetch running on `record`, from any thread: marks it aborted,
// then closes its open handles (each is taken out of the record atomically,
// so it is closed exactly once, by whichever side comes first). The fetch
// fails quietly; its thread may still be blocked until WinINet returns.
void AbortFetch(InternetHandles& record);

// The connect, send and receive time-out of every request (30 s).
DWORD FetchTimeout();
// For tests only (not exported): a shorter time-out for the fetches that
// start afterwards.
void SetFetchTimeoutForTests(DWORD milliseconds);

// What a fetch accepts of a response body.
struct BodyRules {
    bool lengthRequired = false;  // a response without Content-Length fails
    ULONGLONG limit = 0;          // largest body accepted
    DWORD pieceSize = 1024;       // bytes asked for by each read
    // Called once the announced length is known (0 without one), before the
    // first read, also for an empty body; false fails the fetch with the
    // code it gives back.
    std::function<bool(ULONGLONG length, DWORD& code)> onLength;
};

// Bounds of the bodies that are held in memory.
const ULONGLONG kMaxManifestBytes = 4u * 1024u * 1024u;
const ULONGLONG kMaxWhatsNewBytes = 4u * 1024u * 1024u;

// Error codes of the library's own checks of a response (OnError codes).
const DWORD kErrorBodyTooLarge = ERROR_FILE_TOO_LARGE;                        // 223
const DWORD kErrorBadContentLength = ERROR_HTTP_INVALID_SERVER_RESPONSE;     // 12152
const DWORD kErrorBodyCutShort = ERROR_INTERNET_CONNECTION_RESET;            // 12031

// One GET on one record, on the calling thread. Every failure takes the
// error exit: the handles are closed, then the code is reported through
// OnError (unless the fetch was aborted, or the code is 0, 12017 or 12030),
// and the call returns false; later calls then return false at once. A
// fetch does not start while a stop runs: it ends as an aborted one does. The
// destructor closes the handles of a fetch that ended well.
class HttpFetch {
public:
    explicit HttpFetch(InternetHandles& record) : m_record(record) {}
    // A fetch that its owner can also cancel through a mark of its own,
    // set from any thread before the owner aborts the record: unlike the
    // record's mark, which every Open clears, it holds for this fetch even
    // when it was set before Open.
    HttpFetch(InternetHandles& record, LONG& cancelled) : m_record(record), m_cancelled(&cancelled) {}
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // Opens the request and sends it: `host` as SplitUrl gives it (an
    // explicit ":port" is honoured), `object` the path (and query) without
    // its leading "/", `scheme` "http" or "https" (anything else is refused
    // with ERROR_INTERNET_UNRECOGNIZED_SCHEME before any connection). The
    // scheme decides the port and INTERNET_FLAG_SECURE whatever proxy is
    // configured. True when the server answered with a status outside 400 to
    // 599; a status in that range is reported as the code. `extraFlags` are
    // added to the request's flags (INTERNET_FLAG_NO_AUTO_REDIRECT for a
    // request whose redirects must not be followed).
    bool Open(const platform::WString& host, const platform::WString& object, const platform::WString& scheme,
              DWORD extraFlags = 0);

    // The status code of the response once Open has read it; 0 before.
    DWORD StatusCode() const { return m_status; }

    // The Content-Length header. False with ERROR_HTTP_HEADER_NOT_FOUND as
    // the last error when there is none; nothing is reported (the caller
    // decides whether that is a failure).
    bool QueryContentLengthText(platform::WString& text);

    // Reads the whole body after Open, handing each piece to `consume`,
    // which returns false to fail the fetch with the code it gives back in
    // `code`. With a Content-Length, exactly that many bytes are taken (a
    // surplus is not read) and a body that ends earlier fails with 12031; a
    // length that is not a decimal number fails with 12152, one above the
    // limit with 223. Without one, the body ends when a read returns nothing
    // and fails with 223 when it grows past the limit.
    bool ReadBody(const BodyRules& rules, const std::function<bool(const char*, DWORD, DWORD& code)>& consume);
    // The same into memory.
    bool ReadBody(const BodyRules& rules, std::string& body);

    // The error exit with this code; always false.
    bool Fail(DWORD code);

    // From now on a failure is not reported by the error exit but kept, for
    // an owner that must finish other steps before the host hears of it.
    void DeferReport() { m_deferReport = true; }
    // The code the error exit kept; 0 when there is nothing to report (no
    // failure, an aborted fetch, a code that is never reported).
    DWORD PendingReport() const { return m_pendingReport; }

private:
    bool FailWithLastError() { return Fail(GetLastError()); }
    bool Aborted() const;
    // Runs `step` under the record's lock unless the fetch was aborted (then
    // false with 12017 as the last error); the step keeps its last error.
    bool Locked(const std::function<bool()>& step);
    // The request handle, read under the lock; null once it was closed.
    HINTERNET Request();
    void Close();

    InternetHandles& m_record;
    LONG* m_cancelled = nullptr;
    bool m_refusedByStop = false;  // Open met a stop under way
    bool m_failed = false;
    bool m_deferReport = false;
    DWORD m_pendingReport = 0;
    DWORD m_status = 0;
};
