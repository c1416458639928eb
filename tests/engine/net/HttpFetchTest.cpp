// The GET sequence that every fetch runs, against the local update server,
// driven through the manifest fetch (Update_GetXml).
#include <winsock2.h>

#include <atomic>
#include <thread>

#include "tests/engine/net/NetFixture.h"
#include "tests/support/RequestLog.h"
#include "engine/download/DownloadState.h"

using testenv::RequestLog;

namespace {

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(s);
    WSACleanup();
    return ntohs(address.sin_port);
}

// What an OnError callback that fetches again saw.
struct NestedFetch {
    std::wstring host, path;  // the manifest parts the callback switches to
    int calls = 0;
    bool recordWasEmpty = false;
    int result = -1;
};

void WINAPI FetchAgainOnError(DWORD, void* context)
{
    auto* nested = static_cast<NestedFetch*>(context);
    if (nested->calls++ > 0)
        return;
    const InternetHandles& record = g_manifestHandles;
    nested->recordWasEmpty = !record.hInternet && !record.hConnect && !record.hRequest;
    g_settings.Modify([&](SettingsFields& f) {
        f.m_manifestHost = nested->host;
        f.m_manifestPath = nested->path;
    });
    nested->result = Update_GetXml(0, nullptr);
}

}  // namespace

class HttpFetchTest : public NetFixture {};

struct StatusCase {
    int status;
    bool fails;
};

class HttpStatus : public NetFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatus, From400To599FailsWithTheStatusAsTheCode)
{
    const StatusCase& c = GetParam();
    UseManifest(HttpUrl(L"/gen/100?status=" + std::to_wstring(c.status)));
    char buffer[200];
    memset(buffer, 'x', sizeof buffer);
    const int result = Update_GetXml(sizeof buffer, buffer);
    if (c.fails) {
        EXPECT_EQ(0, result);
        EXPECT_EQ(Codes{static_cast<DWORD>(c.status)}, Errors());
        EXPECT_EQ(std::string(sizeof buffer, 'x'), std::string(buffer, sizeof buffer)) << "something was returned";
    } else {
        EXPECT_EQ(101, result);
        EXPECT_EQ(Codes{}, Errors());
    }
    ExpectRecordEmpty(g_manifestHandles);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpStatus,
                         ::testing::Values(StatusCase{200, false}, StatusCase{399, false}, StatusCase{400, true},
                                           StatusCase{404, true}, StatusCase{500, true}, StatusCase{599, true},
                                           StatusCase{600, false}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                             return "Status" + std::to_string(info.param.status);
                         });

struct BodyCase {
    const char* name;
    const wchar_t* path;
    int result;      // of Update_GetXml: body length + 1, or 0
    DWORD error;     // the one OnError code, or 0 for none
};

class ResponseBody : public NetFixture, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(ResponseBody, IsCheckedAgainstItsAnnouncedLengthAndTheBound)
{
    const BodyCase& c = GetParam();
    UseManifest(HttpUrl(c.path));
    EXPECT_EQ(c.result, Update_GetXml(0, nullptr));
    EXPECT_EQ(c.error ? Codes{c.error} : Codes{}, Errors());
    ExpectRecordEmpty(g_manifestHandles);
}

INSTANTIATE_TEST_SUITE_P(
    Misbehaviours, ResponseBody,
    ::testing::Values(BodyCase{"Exact", L"/gen/100", 101, 0}, BodyCase{"Empty", L"/gen/0", 1, 0},
                      BodyCase{"NoLengthEndsAtClose", L"/gen/100?length=none", 101, 0},
                      BodyCase{"ShorterThanAnnounced", L"/gen/100?length=+50", 0, ERROR_INTERNET_CONNECTION_RESET},
                      BodyCase{"CutConnection", L"/gen/3000?cut_after=1500", 0, ERROR_INTERNET_CONNECTION_RESET},
                      BodyCase{"SurplusIsNotTaken", L"/gen/100?length=-50", 51, 0},
                      BodyCase{"NegativeLength", L"/gen/100?length=raw:-1", 0, ERROR_HTTP_INVALID_SERVER_RESPONSE},
                      BodyCase{"LengthNotANumber", L"/gen/100?length=abc", 0, ERROR_HTTP_INVALID_SERVER_RESPONSE},
                      BodyCase{"HugeLength", L"/gen/100?length=99999999999", 0, ERROR_FILE_TOO_LARGE},
                      BodyCase{"LengthOneAboveTheBound", L"/gen/100?length=4194305", 0, ERROR_FILE_TOO_LARGE},
                      BodyCase{"BodyOfTheBound", L"/gen/4194304", 4194305, 0},
                      BodyCase{"BodyGrowsPastTheBound", L"/gen/4194305?length=none", 0, ERROR_FILE_TOO_LARGE}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

TEST_F(HttpFetchTest, SendsOnePlainGetWithTheLibrarysUserAgent)
{
    RequestLog log;
    UseManifest(HttpUrl(L"/b/status=200/f/net/manifest.xml?probe=sends&x=%41"));
    EXPECT_GT(Update_GetXml(0, nullptr), 1);
    const auto requests = log.Matching("probe=sends");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("http", requests[0].listener);
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("/b/status=200/f/net/manifest.xml?probe=sends&x=%41", requests[0].target);
    EXPECT_EQ("HTTP/1.1", requests[0].version);
    EXPECT_EQ("Vantrel", requests[0].Header("User-Agent"));
    EXPECT_EQ("", requests[0].Header("Referer"));
    EXPECT_EQ("", requests[0].Header("Content-Length")) << "a GET has no body";
}

TEST_F(HttpFetchTest, AHostOnlyUrlAsksForTheRoot)
{
    RequestLog log;
    UseManifest(HttpUrl(L""));
    EXPECT_EQ(0, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{404}, Errors()) << "the server has nothing at /";
    bool askedForRoot = false;
    for (const auto& request : log.Since())
        askedForRoot = askedForRoot || (request.listener == "http" && request.target == "/");
    EXPECT_TRUE(askedForRoot);
}

TEST_F(HttpFetchTest, AnUnreachableServerIsReportedOnce)
{
    UseManifest(L"http://localhost:" + std::to_wstring(ClosedPort()) + L"/f/net/manifest.xml");
    EXPECT_EQ(0, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{ERROR_INTERNET_CANNOT_CONNECT}, Errors());
    ExpectRecordEmpty(g_manifestHandles);
}

TEST_F(HttpFetchTest, HttpsChecksTheCertificate)
{
    UseManifest(HttpsUrl(L"/gen/100?length=none"));  // no connection left for the proxy cases to reuse
    EXPECT_EQ(101, Update_GetXml(0, nullptr)) << "the test CA is trusted in the prefix";
    EXPECT_EQ(Codes{}, Errors());

    UseManifest(L"https://localhost:" + PortText(L"VT_HTTPS_SELF_PORT") + L"/gen/100");
    EXPECT_EQ(0, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{ERROR_INTERNET_INVALID_CA}, Errors());
    ExpectRecordEmpty(g_manifestHandles);
}

struct ProxyCase {
    const char* name;
    int proxyType;
    bool https;
    bool redirected = false;  // reached through a redirect from an http URL
};

class ThroughTheProxy : public NetFixture, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ThroughTheProxy, TheUrlsSchemeDecidesHowTheServerIsReached)
{
    const ProxyCase& c = GetParam();
    UseProxy(c.proxyType, L"127.0.0.1", testenv::Port(L"VT_PROXY_PORT"));
    g_settings.Modify([](SettingsFields& f) {
        f.proxy.Login = L"user";
        f.proxy.Pass = L"secret";
    });
    const std::wstring marker = L"case=" + testenv::FromUtf8(c.name);
    // The server closes each connection after its answer: Wine pools
    // connections by server alone, and would send the next case over a
    // connection (or tunnel) made for another proxy setting.
    const std::wstring path = L"/b/length=none/gen/10?" + marker;
    RequestLog log;
    const std::wstring url = c.https ? HttpsUrl(path) : HttpUrl(path);
    if (c.redirected) {
        // Each hop is reached by the rules of its own scheme.
        UseManifest(HttpUrl(L"/b/location=" + PrefixValue(url) + L"/gen/0"));
    } else {
        UseManifest(url);
    }
    EXPECT_EQ(11, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{}, Errors());

    const std::string target = testenv::ToUtf8(path);
    bool tunnel = false, absoluteGet = false, reached = false;
    for (const auto& request : log.Since()) {
        if (request.listener == "proxy" && request.method == "CONNECT" &&
            request.target == "localhost:" + std::to_string(testenv::Port(L"VT_HTTPS_PORT")))
            tunnel = true;
        if (request.listener == "proxy" && request.method == "GET" && request.target == testenv::ToUtf8(HttpUrl(path)))
            absoluteGet = true;
        if (request.listener == (c.https ? "https" : "http") && request.target == target)
            reached = true;
    }
    EXPECT_TRUE(reached);
    if (c.https) {
        EXPECT_TRUE(tunnel) << "an https URL goes through CONNECT";
        for (const auto& request : log.Since())
            EXPECT_FALSE(request.listener == "proxy" && request.method == "GET" &&
                         request.target.find(target) != std::string::npos)
                << "an https URL was sent to the proxy in clear: " << request.target;
    } else {
        EXPECT_TRUE(absoluteGet) << "an http URL is asked of the proxy as an absolute URI";
    }
    if (c.redirected) {
        bool redirectAsked = false;
        for (const auto& request : log.Since())
            redirectAsked = redirectAsked || (request.listener == "proxy" && request.method == "GET" &&
                                              request.target.find("/b/location=") != std::string::npos);
        EXPECT_TRUE(redirectAsked) << "the redirecting URL did not go through the proxy";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThroughTheProxy,
                         ::testing::Values(ProxyCase{"HttpProxyHttpsUrl", PROXY_HTTP, true},
                                           ProxyCase{"HttpsProxyHttpsUrl", PROXY_HTTPS, true},
                                           ProxyCase{"HttpProxyHttpUrl", PROXY_HTTP, false},
                                           ProxyCase{"HttpsProxyHttpUrl", PROXY_HTTPS, false},
                                           ProxyCase{"HttpProxyRedirectToHttps", PROXY_HTTP, true, true},
                                           ProxyCase{"HttpsProxyRedirectToHttps", PROXY_HTTPS, true, true}),
                         [](const ::testing::TestParamInfo<ProxyCase>& info) { return info.param.name; });

TEST_F(HttpFetchTest, RefusesUnusableUrlsBeforeConnecting)
{
    struct Case {
        std::wstring url;
        DWORD error;
    } cases[] = {
        {L"ftp://localhost:" + PortText(L"VT_HTTP_PORT") + L"/f/x?refused=ftp", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {L"HTTP://localhost:" + PortText(L"VT_HTTP_PORT") + L"/f/x?refused=upper", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {L"localhost:" + PortText(L"VT_HTTP_PORT") + L"/f/x?refused=none", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {L"http://localhost:abc/f/x?refused=port", ERROR_INTERNET_INVALID_URL},
        {L"http://localhost:0/f/x?refused=zero", ERROR_INTERNET_INVALID_URL},
        {L"http://localhost:/f/x?refused=empty", ERROR_INTERNET_INVALID_URL},
        {L"http://:80/f/x?refused=nohost", ERROR_INTERNET_INVALID_URL},
    };
    RequestLog log;
    for (const Case& c : cases) {
        ClearErrors();
        UseManifest(c.url);
        EXPECT_EQ(0, Update_GetXml(0, nullptr)) << testenv::ToUtf8(c.url);
        EXPECT_EQ(Codes{c.error}, Errors()) << testenv::ToUtf8(c.url);
        ExpectRecordEmpty(g_manifestHandles);
    }
    EXPECT_TRUE(log.Matching("refused=").empty()) << "a refused URL reached the server";
}

// Under Wine a time-out arrives as 12030, which once went unreported: the
// host met a dead server without a word.
TEST_F(HttpFetchTest, AServerThatNeverAnswersIsReportedOnceItTimesOut)
{
    SetFetchTimeoutForTests(1500);
    const std::wstring cases[] = {L"http://localhost:" + PortText(L"VT_SILENT_PORT") + L"/f/net/manifest.xml",
                                  HttpUrl(L"/gen/100?stall_after=10")};
    for (const std::wstring& url : cases) {
        ClearErrors();
        UseManifest(url);
        EXPECT_EQ(0, Update_GetXml(0, nullptr)) << testenv::ToUtf8(url);
        const Codes errors = Errors();
        ASSERT_EQ(1u, errors.size()) << testenv::ToUtf8(url);
        EXPECT_NE(0u, errors[0]) << testenv::ToUtf8(url);
        ExpectRecordEmpty(g_manifestHandles);
    }
}

// The error exit: every code of a fetch that was not aborted reaches the
// host, one without a code as 12004; an aborted fetch reports none.
TEST_F(HttpFetchTest, TheErrorExitReportsEveryCodeUnlessAborted)
{
    const struct {
        DWORD code;
        bool aborted;
        Codes reported;
    } cases[] = {
        {0, false, {ERROR_INTERNET_INTERNAL_ERROR}},
        {ERROR_INTERNET_OPERATION_CANCELLED, false, {ERROR_INTERNET_OPERATION_CANCELLED}},
        {ERROR_INTERNET_CONNECTION_ABORTED, false, {ERROR_INTERNET_CONNECTION_ABORTED}},
        {ERROR_INTERNET_TIMEOUT, false, {ERROR_INTERNET_TIMEOUT}},
        {ERROR_INTERNET_CONNECTION_ABORTED, true, {}},
        {404, true, {}},
    };
    for (const auto& c : cases) {
        ClearErrors();
        HttpFetch fetch(g_downloadHandles);
        ASSERT_TRUE(fetch.Open(ProxySettings(), L"localhost:" + PortText(L"VT_HTTP_PORT"), L"gen/10", L"http"));
        if (c.aborted)
            AbortFetch(g_downloadHandles);
        EXPECT_FALSE(fetch.Fail(c.code));
        EXPECT_FALSE(fetch.Fail(c.code)) << "a second failure of one fetch";
        EXPECT_EQ(c.reported, Errors()) << c.code << (c.aborted ? " aborted" : "");
        ExpectRecordEmpty(g_downloadHandles);
    }
}

namespace {

// Whether `thread` is inside a call into the platform: its instruction
// pointer, read while it is suspended, lies outside this program's image.
// Nothing that takes a lock runs while it is suspended.
bool InsideThePlatform(HANDLE thread)
{
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const DWORD_PTR begin = reinterpret_cast<DWORD_PTR>(base);
    const DWORD_PTR end = begin + nt->OptionalHeader.SizeOfImage;
    if (SuspendThread(thread) == static_cast<DWORD>(-1))
        return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    const bool read = GetThreadContext(thread, &context) != FALSE;
    ResumeThread(thread);
    return read && (context.Eip < begin || context.Eip >= end);
}

}  // namespace

TEST_F(HttpFetchTest, AnAbortWhileTheReadIsBlockedReportsNothing)
{
    // The server sends the head and 10 of 100 bytes, then nothing: read one
    // byte at a time, the fetch blocks in its next read once it has the
    // tenth. The abort comes once the reading thread has stayed inside that
    // platform call with nothing more arriving. Not aborted, that read fails
    // at the time-out and is reported (see above); aborted, whatever WinINet
    // answers stays unreported.
    SetFetchTimeoutForTests(3000);
    HttpFetch fetch(g_manifestHandles);
    ASSERT_TRUE(fetch.Open(ProxySettings(), L"localhost:" + PortText(L"VT_HTTP_PORT"),
                           L"b/stall_after=10/gen/100?probe=abort", L"http"));
    HANDLE self = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    platform::UniqueHandle reader(self);
    platform::UniqueHandle allThereIs(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> received{0};
    std::atomic<bool> blockedWhenAborted{false};
    std::thread aborter([&] {
        if (WaitForSingleObject(allThereIs.Get(), 10000) != WAIT_OBJECT_0)
            return;
        // Ten looks in a row, 20 ms apart, all inside the platform.
        for (int inARow = 0, looks = 0; looks < 500; ++looks) {
            inARow = InsideThePlatform(reader.Get()) && received == 10 ? inARow + 1 : 0;
            if (inARow == 10) {
                blockedWhenAborted = true;
                break;
            }
            Sleep(20);
        }
        AbortFetch(g_manifestHandles);
    });
    BodyRules rules;
    rules.limit = 1000;
    rules.pieceSize = 1;
    const bool read = fetch.ReadBody(rules, [&](const char*, DWORD size, DWORD&) {
        received += size;
        if (received == 10)
            SetEvent(allThereIs.Get());
        return true;
    });
    aborter.join();
    EXPECT_TRUE(blockedWhenAborted) << "the read was not seen blocked";
    EXPECT_FALSE(read);
    EXPECT_EQ(10u, received.load());
    EXPECT_EQ(Codes{}, Errors());
    ExpectRecordEmpty(g_manifestHandles);

    // The mark ends with that fetch: the next one on the record works.
    UseManifest(HttpUrl(L"/gen/100"));
    EXPECT_EQ(101, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{}, Errors());
}

// A server that trickles the manifest one byte a second, well within every
// time-out: the fetch ends at its overall deadline with 12002, and a second
// reader waiting on the manifest's lock is let through then, not when the
// trickle ends (40 s later).
TEST_F(HttpFetchTest, ATricklingServerIsCutOffAtTheOverallDeadline)
{
    const DWORD deadline = 2500;
    SetFetchTimeoutForTests(5000);
    SetFetchDeadlineForTests(deadline);
    UseManifest(HttpUrl(L"/b/trickle_ms=1000/gen/40?probe=trickle"));
    RequestLog log;
    std::atomic<int> ended{0};
    int firstResult = -1, secondResult = -1, firstEnded = 0, secondEnded = 0;
    ULONGLONG firstTook = 0, secondDone = 0;
    const ULONGLONG start = GetTickCount64();
    std::thread first([&] {
        firstResult = Update_GetXml(0, nullptr);
        firstTook = GetTickCount64() - start;
        firstEnded = ++ended;
    });
    for (int waited = 0; waited < 10000 && log.Matching("probe=trickle").empty(); waited += 20)
        Sleep(20);
    // The first reader holds the manifest's lock now; the second waits on
    // it and then fetches what the settings name by then.
    UseManifest(HttpUrl(L"/gen/100"));
    std::thread second([&] {
        secondResult = Update_GetXml(0, nullptr);
        secondDone = GetTickCount64() - start;
        secondEnded = ++ended;
    });
    first.join();
    second.join();
    EXPECT_EQ(0, firstResult);
    EXPECT_EQ(101, secondResult);
    EXPECT_EQ(1, firstEnded);
    EXPECT_EQ(2, secondEnded);
    EXPECT_EQ(Codes{ERROR_INTERNET_TIMEOUT}, Errors());
    // At the deadline, give or take the byte that was on its way.
    EXPECT_GE(firstTook, deadline - 100);
    EXPECT_LE(firstTook, deadline + 2000);
    EXPECT_LE(secondDone, firstTook + 2000) << "the second reader was held past the first one's end";
    ExpectRecordEmpty(g_manifestHandles);
}

TEST_F(HttpFetchTest, AbortingAnIdleRecordIsHarmless)
{
    AbortFetch(g_downloadHandles);
    AbortFetch(g_downloadHandles);
    ExpectRecordEmpty(g_downloadHandles);
    UseManifest(HttpUrl(L"/gen/10"));
    EXPECT_EQ(11, Update_GetXml(0, nullptr));
}

TEST_F(HttpFetchTest, OnErrorComesAfterTheHandlesAreClosedSoTheHostMayFetchAgain)
{
    // A host that retries from its OnError callback runs a fetch on the same
    // record (the manifest lock is its own thread's): the failed fetch's
    // handles must be closed by then, not overwritten and lost.
    UseManifest(HttpUrl(L"/gen/10?status=500"));
    NestedFetch nested;
    nested.host = L"localhost:" + PortText(L"VT_HTTP_PORT");
    nested.path = L"gen/20";
    Set_OnError(&FetchAgainOnError, &nested);
    EXPECT_EQ(0, Update_GetXml(0, nullptr));
    EXPECT_EQ(1, nested.calls);
    EXPECT_TRUE(nested.recordWasEmpty) << "OnError ran with the failed fetch's handles still open";
    EXPECT_EQ(21, nested.result);
    ExpectRecordEmpty(g_manifestHandles);
}
