// Redirects, which the fetches of the manifest, the what's-new page and the
// installer follow themselves: at most ten per fetch, every hop within the
// one fetch's deadline and stop, never from https down to http, and every
// hop's URL checked and reached as a link of its own would be. Against the
// local update server, whose log counts the requests.
#include <string>

#include "tests/engine/check/CheckFixture.h"
#include "tests/support/RequestLog.h"

using testenv::RequestLog;
using Outcome = DownloadRecord::Outcome;

namespace {

// A marker of this program's own for the requests of one case: the server
// and its log are shared by the test programs that run at the same time.
std::wstring Probe(const std::wstring& name)
{
    return L"probe=" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

}  // namespace

class RedirectTest : public CheckFixture {};

struct ChainCase {
    const char* name;
    // The link's path on the server, from `probe` (this case's marker).
    std::wstring (*path)(const std::wstring& probe);
    int result;       // of Update_GetXml: the final body's length + 1, or 0
    DWORD error;      // the one OnError code, or 0 for none
    size_t requests;  // those that carry the marker; kUnmarked: none can
};

// For the Locations given in the query, which then cannot carry the
// marker: the length of what came back tells which URL was fetched.
const size_t kUnmarked = static_cast<size_t>(-1);

class RedirectChain : public NetFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(RedirectChain, IsFollowedAsFarAsItMay)
{
    const ChainCase& c = GetParam();
    const std::wstring probe = Probe(testenv::FromUtf8(c.name));
    RequestLog log;
    UseManifest(HttpUrl(c.path(probe)));
    EXPECT_EQ(c.result, Update_GetXml(0, nullptr));
    EXPECT_EQ(c.error ? Codes{c.error} : Codes{}, Errors());
    if (c.requests != kUnmarked) {
        EXPECT_EQ(c.requests, log.Count(testenv::ToUtf8(probe)));
    }
    ExpectRecordEmpty(g_manifestHandles);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, RedirectChain,
    ::testing::Values(
        ChainCase{"TenHops", [](const std::wstring& p) { return L"/b/hops=10/gen/10?" + p; }, 11, 0, 11},
        ChainCase{"ElevenHops", [](const std::wstring& p) { return L"/b/hops=11/gen/10?" + p; }, 0,
                  ERROR_HTTP_REDIRECT_FAILED, 11},
        ChainCase{"ToItself", [](const std::wstring& p) { return L"/b/location=@SELF@/gen/10?" + p; }, 0,
                  ERROR_HTTP_REDIRECT_FAILED, 11},
        ChainCase{"Status301", [](const std::wstring& p) { return L"/b/status=301;hops=1/gen/12?" + p; }, 13, 0, 2},
        ChainCase{"Status303", [](const std::wstring& p) { return L"/b/status=303;hops=1/gen/13?" + p; }, 14, 0, 2},
        ChainCase{"Status307", [](const std::wstring& p) { return L"/b/status=307;hops=1/gen/14?" + p; }, 15, 0, 2},
        ChainCase{"Status308", [](const std::wstring& p) { return L"/b/status=308;hops=1/gen/15?" + p; }, 16, 0, 2},
        // A 3xx without a Location is an answer like any other below 400.
        ChainCase{"NoLocation", [](const std::wstring& p) { return L"/b/status=302/gen/16?" + p; }, 17, 0, 1},
        // Relative Locations, resolved against the URL that answered: the
        // length of what came back tells which URL was fetched.
        ChainCase{"AbsolutePath",
                  [](const std::wstring& p) {
                      return L"/b/location=" + PrefixValue(L"/b/ctype=x/gen/7323?" + p) + L"/gen/1?" + p;
                  },
                  7324, 0, 2},
        ChainCase{"RelativePath", [](const std::wstring&) { return std::wstring(L"/gen/10?location=7325"); }, 7326, 0,
                  kUnmarked},
        ChainCase{"DotSegments", [](const std::wstring&) { return std::wstring(L"/gen/10?location=..%2Fgen%2F7327"); },
                  7328, 0, kUnmarked},
        ChainCase{"FragmentDropped",
                  [](const std::wstring&) { return std::wstring(L"/gen/10?location=%2Fgen%2F7329%23part"); }, 7330, 0,
                  kUnmarked},
        ChainCase{"NeitherHttpNorHttps",
                  [](const std::wstring& p) { return L"/b/location=ftp:%2F%2Flocalhost%2Fx/gen/10?" + p; }, 0,
                  ERROR_INTERNET_UNRECOGNIZED_SCHEME, 1},
        ChainCase{"PortZero",
                  [](const std::wstring& p) { return L"/b/location=http:%2F%2Flocalhost:0%2Fx/gen/10?" + p; }, 0,
                  ERROR_INTERNET_INVALID_URL, 1}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

TEST_F(RedirectTest, FromHttpsDownToHttpIsRefusedAndTheHttpUrlNeverAsked)
{
    const std::wstring probe = Probe(L"downgrade");
    const auto reachedOn = [&](const RequestLog& log, const char* listener) {
        size_t count = 0;
        for (const auto& request : log.Matching(testenv::ToUtf8(probe)))
            count += request.listener == listener ? 1 : 0;
        return count;
    };
    RequestLog log;
    UseManifest(HttpsUrl(L"/b/location=" + PrefixValue(HttpUrl(L"/b/ctype=x/gen/10?" + probe)) + L"/gen/10"));
    EXPECT_EQ(0, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR}, Errors());
    EXPECT_EQ(0u, reachedOn(log, "http"));
    ExpectRecordEmpty(g_manifestHandles);

    // The other way up is followed.
    ClearErrors();
    const RequestLog upward;
    UseManifest(HttpUrl(L"/b/location=" + PrefixValue(HttpsUrl(L"/b/ctype=x/gen/33?" + probe)) + L"/gen/10"));
    EXPECT_EQ(34, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{}, Errors());
    EXPECT_EQ(1u, reachedOn(upward, "https"));
}

// One deadline for the whole chain: ten hops of 600 ms each, every one well
// within a deadline of 2 s, end at that deadline all the same.
TEST_F(RedirectTest, TheDeadlineCountsForTheWholeChain)
{
    const DWORD deadline = 2000;
    SetFetchDeadlineForTests(deadline);
    const std::wstring probe = Probe(L"deadline");
    RequestLog log;
    UseManifest(HttpUrl(L"/b/delay_ms=600;hops=10/gen/10?" + probe));
    EXPECT_EQ(0, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{ERROR_INTERNET_TIMEOUT}, Errors());
    EXPECT_LT(log.Count(testenv::ToUtf8(probe)), 11u) << "the whole chain was fetched";
    ExpectRecordEmpty(g_manifestHandles);
}

TEST_F(RedirectTest, ThePageFollowsToo)
{
    const std::wstring probe = Probe(L"page");
    const std::wstring page = L"redirect-page-" + std::to_wstring(GetCurrentProcessId()) + L".html";
    WriteServedFile(page, "<p>moved</p>");
    Release release;
    release.whatsNewLink = testenv::ToUtf8(HttpUrl(L"/b/hops=3/d/" + page + L"?" + probe));
    Publish(release);
    RequestLog log;
    platform::Variant html;
    EXPECT_TRUE(Update_GetHTML(html.Get()));
    EXPECT_EQ(L"<p>moved</p>", html.Text());
    EXPECT_EQ(4u, log.Count(testenv::ToUtf8(probe)));
    EXPECT_EQ(Codes{}, Errors());

    release.whatsNewLink = testenv::ToUtf8(HttpUrl(L"/b/location=@SELF@/d/" + page + L"?" + probe + L"-self"));
    Publish(release);
    EXPECT_FALSE(Update_GetHTML(html.Get()));
    EXPECT_EQ(Codes{ERROR_HTTP_REDIRECT_FAILED}, Errors());
    EXPECT_EQ(11u, log.Count(testenv::ToUtf8(probe + L"-self")));
}

// The file takes its name from the link as given, wherever the redirects
// lead; a chain the download may not follow leaves no file.
TEST_F(RedirectTest, TheDownloadFollowsTooAndKeepsTheLinksName)
{
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    const std::string bytes = PatternBytes(150000, 9);
    const std::wstring served = Serve(L"redirect/final-" + pid + L".bin", bytes);
    const std::string finalName = testenv::ToUtf8(L"final-" + pid + L".bin");
    RequestLog log;

    const auto chained = Run(HttpUrl(L"/b/hops=4" + served), scratch.Path());
    ASSERT_NE(nullptr, chained);
    EXPECT_EQ(Outcome::Completed, chained->Result());
    EXPECT_EQ(scratch.File(L"final-" + pid + L".bin"), chained->FilePath());
    EXPECT_TRUE(testenv::ReadBytes(chained->FilePath()) == bytes);
    EXPECT_EQ(5u, log.Count(finalName));

    const auto moved = Run(HttpUrl(L"/b/location=" + PrefixValue(served) + L"/setup-" + pid + L".exe"), scratch.Path());
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(Outcome::Completed, moved->Result());
    EXPECT_EQ(scratch.File(L"setup-" + pid + L".exe"), moved->FilePath());
    EXPECT_TRUE(testenv::ReadBytes(moved->FilePath()) == bytes);
    EXPECT_EQ(Codes{}, Errors());
    EXPECT_EQ(2u, Completions().size());

    const RequestLog later;
    const auto downgraded =
        Run(HttpsUrl(L"/b/location=" + PrefixValue(HttpUrl(served)) + L"/down-" + pid + L".exe"), scratch.Path());
    ASSERT_NE(nullptr, downgraded);
    EXPECT_EQ(Outcome::Failed, downgraded->Result());
    EXPECT_EQ(Codes{ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR}, Errors());
    for (const auto& request : later.Matching(finalName))
        EXPECT_NE("http", request.listener) << "the http URL was asked for: " << request.target;

    ClearErrors();
    const auto looping = Run(HttpUrl(L"/b/location=@SELF@/d/download/redirect/loop-" + pid + L".exe"), scratch.Path());
    ASSERT_NE(nullptr, looping);
    EXPECT_EQ(Outcome::Failed, looping->Result());
    EXPECT_EQ(Codes{ERROR_HTTP_REDIRECT_FAILED}, Errors());
    EXPECT_EQ(11u, later.Count(testenv::ToUtf8(L"loop-" + pid + L".exe")));
    EXPECT_EQ(2u, Completions().size());
    EXPECT_EQ((Names{L"final-" + pid + L".bin", L"setup-" + pid + L".exe"}), FilesIn(scratch.Path()))
        << "a refused download left a file";
}

// A manifest that redirects to itself ends each check with 12156 after
// eleven requests, and with no other word to the host.
TEST_F(RedirectTest, ASelfRedirectingManifestEndsEitherCheck)
{
    for (const bool scheduled : {false, true}) {
        SCOPED_TRACE(scheduled ? "scheduled check" : "manual check");
        const std::wstring probe = Probe(scheduled ? L"scheduled" : L"manual");
        RequestLog log;
        UseManifest(HttpUrl(L"/b/location=@SELF@/d/" + manifestName + L"?" + probe));
        ClearErrors();
        if (scheduled)
            RunScheduledCheck();
        else
            RunManualCheck();
        EXPECT_EQ(Codes{ERROR_HTTP_REDIRECT_FAILED}, Errors());
        EXPECT_EQ(11u, log.Count(testenv::ToUtf8(probe)));
        EXPECT_EQ(0, updatesCalls.load() + noUpdatesCalls.load() + choiceCalls.load());
    }
}
