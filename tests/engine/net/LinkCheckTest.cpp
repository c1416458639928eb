// Links that no fetch may use: a control character anywhere in them, or
// more than 2,083 characters. Each is refused before any connection, with
// 12005 where the fetch reports its failures, whether it came from the host
// (the manifest's URL, a download's link) or from the manifest (a page or
// installer link). A raw listener on the port the link names records every
// byte that would reach it.
#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tests/engine/check/CheckFixture.h"
#include "tests/support/RequestLog.h"

using testenv::RequestLog;
using Outcome = DownloadRecord::Outcome;

namespace {

// Accepts every connection on 127.0.0.1 and keeps what arrives on it; never
// answers.
class RawListener {
public:
    RawListener()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 16);
        int size = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~RawListener()
    {
        m_stop = true;
        m_thread.join();
        closesocket(m_listener);
        WSACleanup();
    }

    int Port() const { return m_port; }
    // What reached the listener so far: "" when nothing connected; a
    // connection that sent nothing counts as one byte "<connected>".
    std::string Received()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_received;
    }

private:
    void Run()
    {
        std::vector<SOCKET> clients;
        while (!m_stop) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_listener, &readable);
            for (SOCKET client : clients)
                FD_SET(client, &readable);
            timeval wait{0, 20000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
                continue;
            if (FD_ISSET(m_listener, &readable)) {
                const SOCKET client = accept(m_listener, nullptr, nullptr);
                if (client != INVALID_SOCKET) {
                    clients.push_back(client);
                    Append("<connected>");
                }
            }
            for (SOCKET client : clients) {
                if (!FD_ISSET(client, &readable))
                    continue;
                char buffer[4096];
                const int got = recv(client, buffer, sizeof buffer, 0);
                if (got > 0)
                    Append(std::string(buffer, static_cast<size_t>(got)));
            }
        }
        for (SOCKET client : clients)
            closesocket(client);
    }
    void Append(const std::string& bytes)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_received += bytes;
    }

    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::string m_received;
    std::thread m_thread;
};

// The characters each link is tried with, inside its path.
struct Control {
    const char* name;
    std::wstring text;
};
const Control kControls[] = {
    {"CrLf", std::wstring(L"\r\nX-Evil: 1\r\n")},
    {"Nul", std::wstring(1, L'\0')},
    {"Tab", L"\t"},
    {"Delete", L"\x7F"},
};

// `head` (a link on the update server's http listener) padded with "x" to
// exactly `length` characters.
std::wstring LinkOfLength(const std::wstring& head, size_t length)
{
    std::wstring link = head + L"&pad=";
    link.append(length > link.size() ? length - link.size() : 0, L'x');
    return link;
}

}  // namespace

class LinkCheckTest : public CheckFixture {
protected:
    void SetUp() override
    {
        CheckFixture::SetUp();
        // Were a link let through, its request would wait for an answer that
        // the raw listener never gives.
        SetFetchTimeoutForTests(1500);
    }
    std::wstring RawUrl(const std::wstring& path) const
    {
        return L"http://localhost:" + std::to_wstring(raw.Port()) + path;
    }

    RawListener raw;
};

TEST_F(LinkCheckTest, AControlCharacterInTheManifestsUrlIsRefusedBeforeConnecting)
{
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.name);
        ClearErrors();
        UseManifest(RawUrl(L"/a" + c.text + L"b/manifest.xml"));
        EXPECT_EQ(0, Update_GetXml(0, nullptr));
        EXPECT_EQ(Codes{ERROR_INTERNET_INVALID_URL}, Errors());
        ExpectRecordEmpty(g_manifestHandles);
    }
    EXPECT_EQ("", raw.Received());
}

// The file-name check runs first: a control character in the link's last
// part is refused as a name, one before it as a link; neither connects.
TEST_F(LinkCheckTest, AControlCharacterInADownloadLinkIsRefusedBeforeConnecting)
{
    for (const Control& c : kControls) {
        for (const bool inTheName : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (inTheName ? " in the name" : " in the path"));
            ClearErrors();
            const std::wstring path = inTheName ? L"/dir/set" + c.text + L"up.exe" : L"/a" + c.text + L"/setup.exe";
            const auto record = Run(RawUrl(path), scratch.Path());
            ASSERT_NE(nullptr, record) << "Update_DownloadV2 keeps its result";
            EXPECT_EQ(Outcome::Failed, record->Result());
            EXPECT_EQ(Codes{inTheName ? static_cast<DWORD>(ERROR_INVALID_NAME) : ERROR_INTERNET_INVALID_URL},
                      Errors());
        }
    }
    EXPECT_EQ("", raw.Received());
    EXPECT_TRUE(Completions().empty());
    EXPECT_EQ(Names{}, FilesIn(scratch.Path()));
}

// Links from the manifest, with the control characters written as
// character references: the installer's, taken by a check, and the page's.
TEST_F(LinkCheckTest, AControlCharacterInTheManifestsLinksIsRefusedBeforeConnecting)
{
    Release release;
    release.downloadLink = testenv::ToUtf8(RawUrl(L"/a&#13;&#10;X-Evil: 1&#13;&#10;/setup.exe"));
    release.whatsNewLink = testenv::ToUtf8(RawUrl(L"/page&#13;&#10;X-Evil: 1&#13;&#10;.html"));
    Publish(release);
    choiceAnswer = CHOICE_NEXT_LAUNCH;
    RunManualCheck();
    EXPECT_EQ(1, choiceCalls.load());
    EXPECT_EQ(Codes{ERROR_INTERNET_INVALID_URL}, Errors());
    EXPECT_TRUE(Completions().empty());
    EXPECT_FALSE(g_settings.Get(&SettingsFields::isRunInstall));

    ClearErrors();
    platform::Variant html;
    EXPECT_FALSE(Update_GetHTML(html.Get()));
    EXPECT_EQ(Codes{ERROR_INTERNET_INVALID_URL}, Errors());
    EXPECT_EQ("", raw.Received());
}

TEST_F(LinkCheckTest, ALinkOfMoreThan2083CharactersIsRefusedAtOnce)
{
    const std::wstring probe = L"probe=" + std::to_wstring(GetCurrentProcessId()) + L"-length";
    const std::wstring head = HttpUrl(L"/b/ctype=x/gen/10?" + probe);
    RequestLog log;
    const std::wstring longest = LinkOfLength(head, 2083);
    ASSERT_EQ(2083u, longest.size());
    UseManifest(longest);
    EXPECT_EQ(11, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{}, Errors());
    EXPECT_EQ(1u, log.Count(testenv::ToUtf8(probe)));

    UseManifest(LinkOfLength(head, 2084));
    EXPECT_EQ(0, Update_GetXml(0, nullptr));
    EXPECT_EQ(Codes{ERROR_INTERNET_INVALID_URL}, Errors());
    EXPECT_EQ(1u, log.Count(testenv::ToUtf8(probe))) << "the longer link was asked for";

    // Far beyond the bound, in the path, so that the name check lets it
    // through to the fetch.
    ClearErrors();
    const std::wstring padding(20000, L'x');
    const auto record = Run(HttpUrl(L"/d/download/links/" + padding + L"/setup.exe"), scratch.Path());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Outcome::Failed, record->Result());
    EXPECT_EQ(Codes{ERROR_INTERNET_INVALID_URL}, Errors());
    EXPECT_EQ(0u, log.Count("/d/download/links/xxxx"));
}

// Update_Init keeps its documented result for such a URL; the first fetch
// refuses it.
TEST_F(LinkCheckTest, InitKeepsSuchAUrlAndItsFirstFetchRefusesIt)
{
    const std::wstring urls[] = {RawUrl(L"/a\r\nX-Evil: 1\r\n/m.xml"), LinkOfLength(RawUrl(L"/m.xml?"), 2084)};
    for (const std::wstring& url : urls) {
        ClearErrors();
        EXPECT_EQ(0, Update_Init(testenv::TextVariant(url), testenv::TextVariant(L"1.0")));
        EXPECT_EQ(Codes{}, Errors());
        EXPECT_EQ(0, Update_GetXml(0, nullptr));
        EXPECT_EQ(Codes{ERROR_INTERNET_INVALID_URL}, Errors());
    }
    EXPECT_EQ("", raw.Received());
}
