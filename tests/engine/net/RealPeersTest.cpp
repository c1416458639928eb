// The fetches against real peers beside the update server: squid as an HTTP
// proxy that wants basic authentication, and nginx as a web server with its
// stock request limits (tests/harness/peers.sh starts both). What they
// received is read back from their access logs.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/net/NetFixture.h"
#include "tests/support/InstallerFixtures.h"
#include "tests/support/RequestLog.h"
#include "tests/support/StatsTargets.h"
#include "engine/net/StatsSender.h"
#include "engine/stores/Statistics.h"

using testenv::RequestLog;
using Records = testenv::StatsRecords;

namespace {

// A peer's access log, from the line where it stood when the object was
// made: Since() gives only later lines.
class PeerLog {
public:
    explicit PeerLog(const wchar_t* file) : m_path(testenv::Env(L"VT_PEERS_DIR") + L"\\" + file)
    {
        m_start = AllLines().size();
    }
    std::vector<std::string> Since() const
    {
        std::vector<std::string> lines = AllLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_start, lines.size())));
        return lines;
    }
    std::vector<std::string> Matching(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const std::string& line : Since()) {
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        }
        return found;
    }
    // Waits until at least `count` later lines contain `part`.
    bool WaitFor(const std::string& part, size_t count = 1) const
    {
        return testenv::WaitUntil([&] { return Matching(part).size() >= count; }, 10000);
    }

private:
    std::vector<std::string> AllLines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(testenv::ReadBytes(m_path));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    std::wstring m_path;
    size_t m_start = 0;
};

// squid's log, "squid" format: time, elapsed, client, code/status, bytes,
// method, URL, user, hierarchy, type.
struct SquidEntry {
    std::string result;  // e.g. TCP_MISS/200
    std::string method;
    std::string url;
    std::string user;  // "-" when none
};

SquidEntry ParseSquid(const std::string& line)
{
    std::istringstream fields(line);
    std::string time, elapsed, client, bytes;
    SquidEntry e;
    fields >> time >> elapsed >> client >> e.result >> bytes >> e.method >> e.url >> e.user;
    return e;
}

// nginx's log as peers.sh configures it: STATUS "REQUEST LINE" via="VIA".
struct NginxEntry {
    int status = 0;
    std::string target;
    std::string via;
};

NginxEntry ParseNginx(const std::string& line)
{
    NginxEntry e;
    e.status = std::atoi(line.c_str());
    const size_t open = line.find("\"GET ");
    const size_t close = line.find(" HTTP/1.1\"", open);
    if (open != std::string::npos && close != std::string::npos)
        e.target = line.substr(open + 5, close - open - 5);
    const size_t via = line.find("via=\"");
    if (via != std::string::npos)
        e.via = line.substr(via + 5, line.size() - via - 6);
    return e;
}

std::wstring NginxUrl(const std::wstring& path)
{
    return L"http://127.0.0.1:" + std::to_wstring(testenv::Port(L"VT_NGINX_PORT")) + path;
}

}  // namespace

class RealPeersTest : public NetFixture {
protected:
    void TearDown() override
    {
        if (auto thread = g_pSendStatsThread.Get()) {
            EXPECT_TRUE(thread->Wait(30000));
        }
        ExpectRecordEmpty(g_manifestHandles);
        ExpectRecordEmpty(g_htmlHandles);
        ExpectRecordEmpty(g_statsHandles);
        Stats_Clear();
        NetFixture::TearDown();
    }

    static std::string User() { return testenv::ToUtf8(testenv::Env(L"VT_SQUID_USER")); }

    // squid as the HTTP proxy, with these credentials.
    static void UseSquid(const std::wstring& login, const std::wstring& password)
    {
        UseProxy(PROXY_HTTP, L"127.0.0.1", testenv::Port(L"VT_SQUID_PORT"));
        g_settings.Modify([&](SettingsFields& f) {
            f.proxy.Login = login;
            f.proxy.Pass = password;
        });
    }
    static void UseSquidWithItsUser()
    {
        UseSquid(testenv::Env(L"VT_SQUID_USER"), testenv::Env(L"VT_SQUID_PASSWORD"));
    }

    // The path of a manifest at /d/real-peers-NAME.xml on the update server,
    // with these tags (name, value). The server closes each connection after
    // its answer: Wine pools connections by server alone, and would send a
    // request meant for the proxy over a direct connection made earlier.
    static std::wstring ServeManifest(const std::wstring& name,
                                      const std::vector<std::pair<std::string, std::wstring>>& tags)
    {
        const std::wstring file = L"real-peers-" + name + L".xml";
        std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vantrel><product_name>Peers</product_name>";
        for (const auto& tag : tags)
            body += "<" + tag.first + ">" + testenv::ToUtf8(tag.second) + "</" + tag.first + ">";
        WriteServedFile(file, body + "</Vantrel>");
        return L"/b/length=none/d/" + file;
    }
};

TEST_F(RealPeersTest, TheManifestAndThePageGoThroughTheProxyAsItsUser)
{
    WriteServedFile(L"real-peers-page.html", "<html><head><title>New</title></head><body>Neu</body></html>");
    // The page needs its length, so its connection is kept.
    const std::wstring manifest =
        HttpUrl(ServeManifest(L"proxied", {{"what_is_new_link", HttpUrl(L"/d/real-peers-page.html")}}));
    UseManifest(manifest);
    UseSquidWithItsUser();
    PeerLog squid(L"squid-access.log");
    RequestLog server;

    EXPECT_GT(Update_GetXml(0, nullptr), 1);
    testenv::ComScope com;
    VARIANT html;
    VariantInit(&html);
    ASSERT_TRUE(Update_GetHTML(&html));
    ASSERT_EQ(VT_BSTR, html.vt);
    EXPECT_NE(std::wstring::npos, std::wstring(html.bstrVal).find(L"Neu"));
    VariantClear(&html);
    EXPECT_EQ(Codes{}, Errors());

    for (const char* path : {"/d/real-peers-proxied.xml", "/d/real-peers-page.html"}) {
        ASSERT_TRUE(squid.WaitFor(path)) << path;
        bool byTheUser = false;
        for (const std::string& line : squid.Matching(path)) {
            const SquidEntry e = ParseSquid(line);
            if (e.method == "GET" && e.user == User() && e.result.find("/200") != std::string::npos)
                byTheUser = true;
        }
        EXPECT_TRUE(byTheUser) << path << " was not fetched as " << User();
        EXPECT_FALSE(server.Matching(path).empty()) << path << " did not reach the server";
        for (const auto& request : server.Matching(path))
            EXPECT_NE(std::string::npos, request.Header("Via").find("squid")) << path << " came past the proxy";
    }
}

TEST_F(RealPeersTest, WrongOrMissingCredentialsAreReportedAs407)
{
    const struct {
        const char* name;
        std::wstring login, password;
    } cases[] = {
        {"none", L"", L""},
        {"wrong-password", testenv::Env(L"VT_SQUID_USER"), L"not-the-password"},
        {"unknown-user", L"somebody-else", testenv::Env(L"VT_SQUID_PASSWORD")},
    };
    for (const auto& c : cases) {
        ClearErrors();
        const std::wstring path = L"/gen/10?refused=" + testenv::FromUtf8(c.name);
        UseManifest(HttpUrl(path));
        UseSquid(c.login, c.password);
        RequestLog server;
        EXPECT_EQ(0, Update_GetXml(0, nullptr)) << c.name;
        EXPECT_EQ(Codes{407}, Errors()) << c.name;
        EXPECT_TRUE(server.Matching(testenv::ToUtf8(path)).empty()) << c.name << ": the proxy let it through";
    }
}

TEST_F(RealPeersTest, AnHttpsManifestGoesThroughTheProxyAsConnectOnly)
{
    // The server closes the connection after its answer, so that squid
    // logs the tunnel once it ends.
    const std::wstring path = L"/b/length=none/gen/10?tunnelled=1";
    UseManifest(HttpsUrl(path));
    UseSquidWithItsUser();
    PeerLog squid(L"squid-access.log");
    RequestLog server;
    EXPECT_EQ(11, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{}, Errors());

    // The first CONNECT meets the proxy's challenge, the second carries the
    // user; squid logs a tunnel when it ends.
    const std::string authority = "localhost:" + std::to_string(testenv::Port(L"VT_HTTPS_PORT"));
    auto tunnelOfTheUser = [&] {
        for (const std::string& line : squid.Since()) {
            const SquidEntry e = ParseSquid(line);
            if (e.method == "CONNECT" && e.url == authority && e.user == User() &&
                e.result.find("/200") != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(testenv::WaitUntil(tunnelOfTheUser, 10000)) << "no tunnel opened as " << User();
    for (const std::string& line : squid.Since()) {
        const SquidEntry e = ParseSquid(line);
        EXPECT_EQ(std::string::npos, e.url.find("tunnelled")) << "the proxy saw the manifest's path: " << line;
        if (e.url == authority) {
            EXPECT_EQ("CONNECT", e.method) << line;
        }
    }
    const auto reached = server.Matching("tunnelled=1");
    ASSERT_EQ(1u, reached.size());
    EXPECT_EQ("https", reached[0].listener);
}

class RealStatistics : public RealPeersTest, public ::testing::WithParamInterface<bool> {};

// A store far beyond one request line reaches the web server complete and in
// order, in requests that its stock limits accept, directly and through the
// proxy; afterwards the store is empty.
TEST_P(RealStatistics, ALargeStoreIsDeliveredCompleteAndInOrder)
{
    const bool proxied = GetParam();
    const std::string path = proxied ? "/stats/rp-proxied" : "/stats/rp-direct";
    UseManifest(HttpUrl(ServeManifest(proxied ? L"stats-proxied" : L"stats-direct",
                                      {{"statistic_link", NginxUrl(testenv::FromUtf8(path))}})));
    if (proxied)
        UseSquidWithItsUser();
    g_statistics.m_pSettings = &g_settings;
    g_settings.Set(&SettingsFields::UserID, WString(L"PEER-USER"));
    const Records records = testenv::NumberedStatsRecords(1000);
    testenv::WriteStatisticsStore(records);
    PeerLog nginx(L"nginx-access.log");
    PeerLog squid(L"squid-access.log");

    Stats_Send();
    auto thread = g_pSendStatsThread.Get();
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(thread->Wait(30000));
    EXPECT_EQ(Codes{}, Errors());

    // nginx writes its line once the answer is out.
    auto logged = [&] {
        size_t count = 0;
        for (const std::string& line : nginx.Matching(path + "?"))
            count += testenv::RecordsInTarget(ParseNginx(line).target).size();
        return count;
    };
    testenv::WaitUntil([&] { return logged() >= records.size(); }, 5000);
    std::vector<std::string> targets;
    for (const std::string& line : nginx.Matching(path + "?")) {
        const NginxEntry e = ParseNginx(line);
        EXPECT_EQ(204, e.status) << line.substr(0, 80);
        EXPECT_EQ(proxied, e.via.find("squid") != std::string::npos) << e.via;
        targets.push_back(e.target);
    }
    testenv::ExpectDeliveredInOrder(records, targets, "PEER-USER", kMaxStatsTargetBytes);
    if (proxied) {
        // Each request came as the user, after the proxy's challenge.
        size_t asTheUser = 0;
        for (const std::string& line : squid.Matching(path)) {
            const SquidEntry e = ParseSquid(line);
            if (e.user == User() && e.result.find("/204") != std::string::npos)
                ++asTheUser;
            else
                EXPECT_EQ("TCP_DENIED/407", e.result) << line.substr(0, 120);
        }
        EXPECT_EQ(targets.size(), asTheUser);
    }
    std::vector<std::wstring> tags, values;
    EXPECT_EQ(S_OK, g_statistics.ReadAll(tags, values));
    EXPECT_TRUE(tags.empty()) << tags.size() << " records left in the store";
}

INSTANTIATE_TEST_SUITE_P(Roads, RealStatistics, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThroughTheProxy" : "Direct";
                         });
