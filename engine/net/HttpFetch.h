// The one GET sequence that every fetch of the library runs (manifest,
// what's-new page, installer, statistics), with its common error exit.
#pragma once

#include <functional>
#include <string>
#include <windows.h>
#include <wininet.h>

#include "platform/WideString.h"

struct ProxySettings;

// Why a fetch was stopped from outside (InternetHandles::stopped).
enum FetchStop : LONG {
    kFetchRunning = 0,
    kFetchAborted = 1,       // AbortFetch: the fetch ends without a report
    kFetchPastDeadline = 2,  // the overall deadline: reported as 12002
};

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
    // A FetchStop, set before the handles are closed from outside, so that
    // the fetch knows what its failing call means. Cleared when a fetch
    // starts.
    LONG stopped;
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

// Whether a fetch has an overall deadline besides the time-out of each
// operation. The manifest, the what's-new page and the statistics have one
// (a server that trickles a byte within every time-out would hold them, and
// every caller waiting on their lock, without end); the download has none,
// since a large file on a slow link is legitimate.
enum class FetchDeadline { Overall, None };
// Whether a fetch begins new work on its record, so that an abort meant for
// an earlier fetch is over, or continues work that began with an earlier
// fetch on the record (the later requests of one statistics send): an abort
// then ends the whole of it, also when it came between two requests.
enum class FetchStart { New, Continued };
// The overall deadline (60 s), counted from Open.
DWORD FetchDeadlineMilliseconds();
// For tests only (not exported): a shorter deadline for the fetches that
// start afterwards.
void SetFetchDeadlineForTests(DWORD milliseconds);

// What a fetch does with a redirect.
enum class Redirects {
    Follow,    // the manifest, the what's-new page, the installer
    AsStatus,  // the statistics: only a 2xx accepts the records
};

// What a fetch accepts of a response body.
struct BodyRules {
    bool lengthRequired = false;  // a response without Content-Length fails
    ULONGLONG limit = 0;          // largest body accepted
    DWORD pieceSize = 1024;       // bytes asked for by each read at most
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
// OnError, and the call returns false; later calls then return false at
// once. A fetch aborted with AbortFetch reports nothing, and so does one
// that meets a stop under way (it does not start); one past its deadline
// reports ERROR_INTERNET_TIMEOUT (12002); any other failure reports its
// code, a failure without one as ERROR_INTERNET_INTERNAL_ERROR (12004). The
// destructor closes the handles of a fetch that ended well.
class HttpFetch {
public:
    explicit HttpFetch(InternetHandles& record, FetchDeadline deadline = FetchDeadline::Overall,
                       FetchStart start = FetchStart::New)
        : m_record(record), m_hasDeadline(deadline == FetchDeadline::Overall), m_continues(start == FetchStart::Continued)
    {
    }
    // A fetch that its owner can also cancel through a mark of its own,
    // set from any thread before the owner aborts the record: unlike the
    // record's mark, which every Open clears, it holds for this fetch even
    // when it was set before Open. Such a fetch counts as aborted once the
    // mark is set.
    HttpFetch(InternetHandles& record, LONG& cancelled, FetchDeadline deadline)
        : m_record(record), m_hasDeadline(deadline == FetchDeadline::Overall), m_continues(false),
          m_cancelled(&cancelled)
    {
    }
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // Opens the request and sends it, through `proxy` (the caller's copy of
    // the settings' proxy fields, taken under the settings lock): `host` as
    // SplitUrl gives it (an explicit ":port" is honoured), `object` the path
    // (and query) without its leading "/", `scheme` "http" or "https"
    // (anything else is refused with ERROR_INTERNET_UNRECOGNIZED_SCHEME
    // before any connection). The link they make must be one a fetch may use
    // (IsUsableLinkText; otherwise ERROR_INTERNET_INVALID_URL before any
    // connection); `query`, when given, is appended to the object after
    // that check (the statistics' records, whose size has its own bound).
    // The scheme decides the port and INTERNET_FLAG_SECURE whatever proxy is
    // configured. The deadline starts here.
    // With Redirects::Follow, a redirect (IsFollowedRedirect, with a
    // Location) is followed within this one fetch, up to kMaxRedirects
    // times: each hop's URL is resolved and checked by ResolveRedirect and
    // reached by the rules of its own scheme, an abort or cancel ends the
    // chain between hops, the deadline counts for the whole chain, and the
    // eleventh redirect fails with ERROR_HTTP_REDIRECT_FAILED (12156). With
    // Redirects::AsStatus a redirect is an answer like any other.
    // True when the last answer's status is outside 400 to 599; a status in
    // that range is reported as the code.
    bool Open(const ProxySettings& proxy, const platform::WString& host, const platform::WString& object,
              const platform::WString& scheme, Redirects redirects = Redirects::Follow,
              const platform::WString& query = platform::WString());

    // The status code of the response once Open has read it; 0 before.
    DWORD StatusCode() const { return m_status; }

    // The Content-Length header. False with ERROR_HTTP_HEADER_NOT_FOUND as
    // the last error when there is none; nothing is reported (the caller
    // decides whether that is a failure).
    bool QueryContentLengthText(platform::WString& text);

    // Reads the whole body after Open, handing each piece to `consume`,
    // which returns false to fail the fetch with the code it gives back in
    // `code`. Each read takes only what has arrived (at most the piece
    // size), so that a fetch stopped from outside, or past its deadline,
    // ends between two reads however slowly the body comes, and takes
    // nothing more once it was stopped. With a Content-Length, exactly that many bytes are taken (a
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
    // The code the error exit kept (as it would have been reported); 0 when
    // there is nothing to report (no failure, an aborted fetch).
    DWORD PendingReport() const { return m_pendingReport; }

private:
    bool FailWithLastError() { return Fail(GetLastError()); }
    // Whether the fetch may go on: false once it was stopped from outside
    // (its record's mark, or its owner's), or its deadline has passed (which
    // then stops it).
    bool MayProceed();
    // Whether the fetch was stopped from outside, and how.
    LONG Stop() const;
    // Runs `step` under the record's lock while the fetch may proceed (else
    // false with 12017 as the last error); the step keeps its last error.
    bool Locked(const std::function<bool()>& step);
    // The request handle, read under the lock; null once it was closed or
    // the fetch may not proceed.
    HINTERNET Request();
    // Arms the watchdog that stops the fetch at its deadline, so that a call
    // blocked on a trickling server ends where the platform lets a closed
    // handle end it.
    void StartDeadline();
    // Disarms the watchdog (waiting for it when it runs), then closes the
    // handles. Never called with the record's lock held.
    void Close();
    // One request of the fetch (each hop of a redirect chain is one), in
    // place of the request and connection before it; reads its status into
    // m_status. False once the error exit was taken.
    bool Send(const ProxySettings& proxy, const platform::WString& host, const platform::WString& object,
              const platform::WString& scheme);
    // The redirect the last answer asks for: true with its Location; false
    // when it asks for none (or the fetch does not follow), also when the
    // error exit was taken (then m_failed is set).
    bool RedirectLocation(Redirects redirects, platform::WString& location);

    InternetHandles& m_record;
    const bool m_hasDeadline;
    const bool m_continues;
    ULONGLONG m_deadline = 0;  // GetTickCount64 value; 0: none
    HANDLE m_watchdog = nullptr;  // timer-queue timer
    LONG* m_cancelled = nullptr;
    bool m_refusedByStop = false;  // Open met a stop under way
    bool m_failed = false;
    bool m_deferReport = false;
    DWORD m_pendingReport = 0;
    DWORD m_status = 0;
};
