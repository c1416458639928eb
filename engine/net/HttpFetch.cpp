#include "engine/net/HttpFetch.h"

#include <atomic>
#include <vector>

#include "platform/Sync.h"
#include "engine/host/Callbacks.h"
#include "engine/host/StopState.h"
#include "engine/net/Redirect.h"
#include "engine/net/UrlSplit.h"
#include "engine/settings/LibSettings.h"

using platform::WString;

namespace {

std::atomic<DWORD> g_fetchTimeout{30000};
std::atomic<DWORD> g_fetchDeadline{60000};

void Store(HINTERNET& slot, HINTERNET handle)
{
    InterlockedExchangePointer(&slot, handle);
}

void CloseSlot(HINTERNET& slot)
{
    if (HINTERNET handle = InterlockedExchangePointer(&slot, nullptr))
        InternetCloseHandle(handle);
}

// Request first: closing a parent would invalidate a child still in the
// record, and its value could then be handed out again before it is closed.
void CloseAll(InternetHandles& record)
{
    platform::ExclusiveLock hold(record.lock);
    CloseSlot(record.hRequest);
    CloseSlot(record.hConnect);
    CloseSlot(record.hInternet);
}

LONG StopOf(const InternetHandles& record)
{
    return InterlockedCompareExchange(const_cast<LONG*>(&record.stopped), 0, 0);
}

// The watchdog's end: the fetch is marked as past its deadline (unless it
// was stopped otherwise) and its handles are closed, which ends a blocked
// call where the platform allows it, and fails the next call everywhere.
void CALLBACK DeadlinePassed(void* parameter, BOOLEAN)
{
    auto* record = static_cast<InternetHandles*>(parameter);
    InterlockedCompareExchange(&record->stopped, kFetchPastDeadline, kFetchRunning);
    CloseAll(*record);
}

// "host" or "host:port" (a bracketed IPv6 literal keeps its colons).
bool SplitHostPort(const WString& text, INTERNET_PORT defaultPort, WString& name, INTERNET_PORT& port)
{
    size_t colon = WString::npos;
    if (!text.empty() && text[0] == L'[') {
        const size_t close = text.find(L']');
        if (close == WString::npos)
            return false;
        if (close + 1 < text.size()) {
            if (text[close + 1] != L':')
                return false;
            colon = close + 1;
        }
    } else {
        colon = text.rfind(L':');
    }
    name = text.substr(0, colon);
    port = defaultPort;
    if (colon == WString::npos)
        return !name.empty();
    const WString digits = text.substr(colon + 1);
    if (name.empty() || digits.empty() || digits.size() > 5)
        return false;
    unsigned int value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<unsigned int>(c - L'0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<INTERNET_PORT>(value);
    return true;
}

// A Content-Length value: decimal digits only (blanks around them allowed).
// Too large a number saturates, so that it fails the size bound.
bool ParseContentLength(const WString& text, ULONGLONG& length)
{
    size_t begin = text.find_first_not_of(L" \t");
    size_t end = text.find_last_not_of(L" \t");
    if (begin == WString::npos)
        return false;
    length = 0;
    for (size_t i = begin; i <= end; ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return false;
        const ULONGLONG digit = static_cast<ULONGLONG>(c - L'0');
        length = length > (~0ull - digit) / 10 ? ~0ull : length * 10 + digit;
    }
    return true;
}

}  // namespace

void AbortFetch(InternetHandles& record)
{
    InterlockedExchange(&record.stopped, kFetchAborted);
    CloseAll(record);
}

DWORD FetchTimeout()
{
    return g_fetchTimeout.load();
}

void SetFetchTimeoutForTests(DWORD milliseconds)
{
    g_fetchTimeout.store(milliseconds);
}

DWORD FetchDeadlineMilliseconds()
{
    return g_fetchDeadline.load();
}

void SetFetchDeadlineForTests(DWORD milliseconds)
{
    g_fetchDeadline.store(milliseconds);
}

HttpFetch::~HttpFetch()
{
    Close();
}

LONG HttpFetch::Stop() const
{
    if (m_refusedByStop || (m_cancelled && InterlockedCompareExchange(m_cancelled, 0, 0) != 0))
        return kFetchAborted;
    return StopOf(m_record);
}

bool HttpFetch::MayProceed()
{
    if (m_deadline != 0 && GetTickCount64() >= m_deadline)
        InterlockedCompareExchange(&m_record.stopped, kFetchPastDeadline, kFetchRunning);
    return Stop() == kFetchRunning;
}

bool HttpFetch::Locked(const std::function<bool()>& step)
{
    if (!MayProceed()) {
        SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
        return false;
    }
    platform::ExclusiveLock hold(m_record.lock);
    if (Stop() != kFetchRunning) {
        SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
        return false;
    }
    return step();
}

HINTERNET HttpFetch::Request()
{
    if (!MayProceed())
        return nullptr;
    platform::SharedLock hold(m_record.lock);
    return Stop() == kFetchRunning ? m_record.hRequest : nullptr;
}

void HttpFetch::StartDeadline()
{
    if (!m_hasDeadline)
        return;
    const DWORD milliseconds = FetchDeadlineMilliseconds();
    m_deadline = GetTickCount64() + milliseconds;
    // Without the watchdog the checks between calls still end the fetch;
    // only a call blocked on a trickling server then runs on to its own
    // time-out.
    if (!CreateTimerQueueTimer(&m_watchdog, nullptr, &DeadlinePassed, &m_record, milliseconds, 0,
                               WT_EXECUTEONLYONCE))
        m_watchdog = nullptr;
}

void HttpFetch::Close()
{
    if (m_watchdog) {
        // INVALID_HANDLE_VALUE: returns only once a running watchdog is done,
        // so that it cannot close the handles of a later fetch on the record.
        DeleteTimerQueueTimer(nullptr, m_watchdog, INVALID_HANDLE_VALUE);
        m_watchdog = nullptr;
    }
    CloseAll(m_record);
}

bool HttpFetch::Fail(DWORD code)
{
    if (m_failed)
        return false;
    m_failed = true;
    // Closed before the host hears of it: OnError may fetch again on this
    // record (a retry from the callback), which would otherwise overwrite
    // and lose these handles. The stop is read afterwards, when no watchdog
    // can change it any more.
    Close();
    const LONG stop = Stop();
    if (stop == kFetchAborted)
        return false;  // stopped on purpose: whatever WinINet answered is no news
    if (stop == kFetchPastDeadline)
        code = ERROR_INTERNET_TIMEOUT;
    else if (code == 0)
        code = ERROR_INTERNET_INTERNAL_ERROR;
    if (m_deferReport)
        m_pendingReport = code;
    else
        CallOnError(code);
    return false;
}

bool HttpFetch::Open(const ProxySettings& proxy, const WString& host, const WString& object, const WString& scheme,
                     Redirects redirects, const WString& query)
{
    if (m_failed)
        return false;
    if (m_continues) {
        // Only the deadline of the fetch before this one is over; an abort
        // ends this one too.
        InterlockedCompareExchange(&m_record.stopped, kFetchRunning, kFetchPastDeadline);
        if (Stop() != kFetchRunning)
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    } else {
        // New work on this record: a stop meant for an earlier fetch is over.
        // Not again between the hops of a redirect chain, which are all this
        // one fetch.
        InterlockedExchange(&m_record.stopped, kFetchRunning);
    }

    if (scheme != L"https" && scheme != L"http")
        return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    WString url = JoinUrl(scheme, host, object);
    WString serverName;
    INTERNET_PORT port = 0;
    if (!IsUsableLinkText(url) ||
        !SplitHostPort(host, scheme == L"https" ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT,
                       serverName, port))
        return Fail(ERROR_INTERNET_INVALID_URL);
    // Only a link that will be asked for starts the watchdog (a thread of
    // the platform's timer queue).
    StartDeadline();

    WString hopHost = host, hopObject = object + query, hopScheme = scheme;
    for (unsigned int redirected = 0;; ++redirected) {
        if (!Send(proxy, hopHost, hopObject, hopScheme))
            return false;
        WString location;
        if (!RedirectLocation(redirects, location)) {
            if (m_failed)
                return false;
            break;
        }
        if (redirected == kMaxRedirects)
            return Fail(ERROR_HTTP_REDIRECT_FAILED);
        WString next;
        if (const DWORD refused = ResolveRedirect(url, location, next))
            return Fail(refused);
        url = next;
        SplitUrlText(url, hopHost, hopObject, hopScheme);
    }
    if (m_status >= 400 && m_status <= 599)
        return Fail(m_status);
    return true;
}

bool HttpFetch::Send(const ProxySettings& proxy, const WString& host, const WString& object, const WString& scheme)
{
    const bool secure = scheme == L"https";
    WString serverName;
    INTERNET_PORT port = 0;
    if (!SplitHostPort(host, secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT, serverName, port))
        return Fail(ERROR_INTERNET_INVALID_URL);

    // The proxy type decides only how the proxy is reached; the URL's own
    // scheme decides port and security for every type. Redirects are never
    // left to the platform.
    const WString objectPath = L"/" + object;
    const DWORD flags = (secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_KEEP_CONNECTION) | INTERNET_FLAG_RELOAD |
                        INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
    DWORD timeout = FetchTimeout();

    // Each handle is stored as soon as it exists, so that the error exit or
    // an abort closes it. The session is the fetch's own from its first
    // request on; a later hop replaces the request and the connection.
    if (!Locked([&] {
            if (m_record.hInternet)
                return true;
            // No fetch starts while a stop runs. Tested under the record's
            // lock, which the stop takes to abort the record after it set
            // its state: a fetch either sees the state here or has its
            // handle closed by the stop.
            if (IsStopping()) {
                m_refusedByStop = true;  // ends quietly, as an aborted fetch does
                SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
                return false;
            }
            DWORD access = INTERNET_OPEN_TYPE_DIRECT;
            WString proxyText;
            if (proxy.Type == PROXY_HTTP || proxy.Type == PROXY_HTTPS) {
                access = INTERNET_OPEN_TYPE_PROXY;
                proxyText = proxy.Ip + L":" + proxy.Port;
            } else if (proxy.Type == PROXY_SOCKS4) {
                access = INTERNET_OPEN_TYPE_PROXY;
                proxyText = L"socks=" + proxy.Ip + L":" + proxy.Port;
            }
            Store(m_record.hInternet, InternetOpenW(L"Vantrel", access, proxyText.c_str(), L"", 0));
            return m_record.hInternet != nullptr;
        }))
        return FailWithLastError();
    if (!Locked([&] {
            CloseSlot(m_record.hRequest);
            CloseSlot(m_record.hConnect);
            Store(m_record.hConnect, InternetConnectW(m_record.hInternet, serverName.c_str(), port, nullptr, nullptr,
                                                      INTERNET_SERVICE_HTTP, 0, 0));
            HINTERNET connection = m_record.hConnect;
            // The proxy credentials are set whatever the proxy type, empty
            // ones too.
            return connection &&
                   InternetSetOptionW(connection, INTERNET_OPTION_PROXY_USERNAME,
                                      const_cast<wchar_t*>(proxy.Login.c_str()),
                                      static_cast<DWORD>(proxy.Login.size() + 1)) &&
                   InternetSetOptionW(connection, INTERNET_OPTION_PROXY_PASSWORD,
                                      const_cast<wchar_t*>(proxy.Pass.c_str()),
                                      static_cast<DWORD>(proxy.Pass.size() + 1));
        }))
        return FailWithLastError();
    if (!Locked([&] {
            Store(m_record.hRequest, HttpOpenRequestW(m_record.hConnect, L"GET", objectPath.c_str(), L"HTTP/1.1",
                                                      L"", nullptr, flags, 0));
            HINTERNET request = m_record.hRequest;
            // Wine honours the time-outs only on the request handle.
            return request && InternetSetOptionW(request, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout) &&
                   InternetSetOptionW(request, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout) &&
                   InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        }))
        return FailWithLastError();

    HINTERNET request = Request();
    if (!request)
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0))
        return FailWithLastError();
    // A stop may have closed the handles while the send waited, and the
    // platform hands a closed handle's value to the next fetch at once: the
    // handle is taken anew, and not at all once the fetch was stopped.
    request = Request();
    if (!request)
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);

    wchar_t status[4] = {};
    DWORD size = sizeof status;
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, status, &size, nullptr))
        return FailWithLastError();
    const int code = platform::ParseLeadingInt(status);
    m_status = code > 0 ? static_cast<DWORD>(code) : 0;
    return true;
}

bool HttpFetch::RedirectLocation(Redirects redirects, WString& location)
{
    if (redirects != Redirects::Follow || !IsFollowedRedirect(m_status))
        return false;
    HINTERNET request = Request();
    if (!request)
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    // Room for the longest link and one character more, which tells that
    // the Location is longer.
    location.assign(kMaxLinkLength + 2, L'\0');
    DWORD size = static_cast<DWORD>(location.size() * sizeof(wchar_t));
    if (!HttpQueryInfoW(request, HTTP_QUERY_LOCATION, &location[0], &size, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HTTP_HEADER_NOT_FOUND)
            return false;  // a redirect without a Location is an answer like any other
        return Fail(error == ERROR_INSUFFICIENT_BUFFER ? ERROR_INTERNET_INVALID_URL : error);
    }
    location.resize(size / sizeof(wchar_t));
    return true;
}

bool HttpFetch::QueryContentLengthText(WString& text)
{
    HINTERNET request = Request();
    if (m_failed || !request) {
        SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
        return false;
    }
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer;
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, buffer, &size, nullptr))
        return false;
    text.assign(buffer, size / sizeof(wchar_t));
    return true;
}

bool HttpFetch::ReadBody(const BodyRules& rules, const std::function<bool(const char*, DWORD, DWORD&)>& consume)
{
    if (m_failed)
        return false;
    WString lengthText;
    const bool announced = QueryContentLengthText(lengthText);
    if (!announced) {
        const DWORD error = GetLastError();
        if (error == ERROR_INSUFFICIENT_BUFFER)
            return Fail(kErrorBadContentLength);
        if (rules.lengthRequired || error != ERROR_HTTP_HEADER_NOT_FOUND)
            return Fail(error);
    }
    ULONGLONG length = 0;
    if (announced) {
        if (!ParseContentLength(lengthText, length))
            return Fail(kErrorBadContentLength);
        if (length > rules.limit)
            return Fail(kErrorBodyTooLarge);
    }

    if (rules.onLength) {
        DWORD code = 0;
        if (!rules.onLength(announced ? length : 0, code))
            return Fail(code);
    }

    std::vector<char> piece(rules.pieceSize ? rules.pieceSize : 1024);
    ULONGLONG total = 0;
    for (;;) {
        DWORD wanted = static_cast<DWORD>(piece.size());
        if (announced) {
            if (total == length)
                break;  // a surplus beyond the announced length is not taken
            if (length - total < wanted)
                wanted = static_cast<DWORD>(length - total);
        }
        HINTERNET request = Request();
        if (!request)
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        // A synchronous read waits until it has all it asked for, so every
        // read asks only for what has arrived: a body that trickles in then
        // passes the checks between reads (the deadline, the abort and
        // cancel marks) however slowly it comes.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0))
            return FailWithLastError();
        // Taken anew after the wait, as after the send.
        request = Request();
        if (!request)
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        if (available < wanted)
            wanted = available;
        DWORD got = 0;
        if (wanted > 0 && !InternetReadFile(request, piece.data(), wanted, &got))
            return FailWithLastError();
        if (got == 0) {
            // WinINet may read a cut connection as a normal end.
            if (announced)
                return Fail(kErrorBodyCutShort);
            break;
        }
        // Stopped while the platform call waited: nothing more is taken.
        if (!MayProceed())
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        total += got;
        if (total > rules.limit)
            return Fail(kErrorBodyTooLarge);
        DWORD code = 0;
        if (!consume(piece.data(), got, code))
            return Fail(code);
    }
    return true;
}

bool HttpFetch::ReadBody(const BodyRules& rules, std::string& body)
{
    body.clear();
    return ReadBody(rules, [&body](const char* data, DWORD size, DWORD&) {
        body.append(data, size);
        return true;
    });
}
