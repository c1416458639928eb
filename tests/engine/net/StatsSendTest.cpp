// Sending the statistics, read back from the update server's request log:
// the query, when a request is made at all, which answers remove which
// records, one send at a time, and an aborted send.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/net/NetFixture.h"
#include "tests/support/RequestLog.h"
#include "tests/support/StatsTargets.h"
#include "engine/net/StatsSender.h"
#include "engine/stores/Statistics.h"

using testenv::LoggedRequest;
using testenv::RequestLog;
using Record = std::pair<std::wstring, std::wstring>;
using Records = std::vector<Record>;

namespace {

const wchar_t kUserId[] = L"USER-1";

// A manifest at /d/stats-send-NAME.xml; its statistic_link is `link`, or
// it has none when `link` is empty.
std::wstring ServeManifest(const std::wstring& name, const std::wstring& link)
{
    const std::wstring file = L"stats-send-" + name + L".xml";
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vantrel><product_name>Stats</product_name>";
    if (!link.empty())
        body += "<statistic_link>" + testenv::ToUtf8(link) + "</statistic_link>";
    WriteServedFile(file, body + "</Vantrel>");
    return L"/d/" + file;
}

// The requests that reached the statistics paths of this program.
std::vector<LoggedRequest> StatsRequests(const RequestLog& log)
{
    return log.Matching("/stats/ss-");
}

// Waits until a request whose target contains `part` was logged.
bool WaitForRequest(const RequestLog& log, const std::string& part)
{
    for (int waited = 0; waited < 10000; waited += 20) {
        if (!log.Matching(part).empty())
            return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

class StatsSendTest : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        g_statistics.m_pSettings = &g_settings;  // as Update_Init attaches it
        g_settings.Set(&SettingsFields::UserID, WString(kUserId));
        Stats_Clear();
    }
    void TearDown() override
    {
        if (auto thread = g_pSendStatsThread.Get()) {
            EXPECT_TRUE(thread->Wait(15000));
        }
        ExpectRecordEmpty(g_statsHandles);
        Stats_Clear();
        NetFixture::TearDown();
    }

    // The manifest of this test, with `link` on the update server's http
    // listener (no link when `path` is empty).
    void UseStatsLink(const std::wstring& name, const std::wstring& path)
    {
        UseManifest(HttpUrl(ServeManifest(name, path.empty() ? L"" : HttpUrl(path))));
    }

    static void Add(const Records& records)
    {
        for (const Record& r : records)
            ASSERT_TRUE(Stats_Add(testenv::TextVariant(r.first), testenv::TextVariant(r.second))) << r.first.c_str();
    }

    static Records Stored()
    {
        std::vector<std::wstring> tags, values;
        EXPECT_EQ(S_OK, g_statistics.ReadAll(tags, values));
        Records records;
        for (size_t i = 0; i < tags.size() && i < values.size(); ++i)
            records.emplace_back(tags[i], values[i]);
        return records;
    }

    // Stats_Send and the thread it started, which must be in the slot.
    static std::shared_ptr<platform::WorkerThread> Send()
    {
        Stats_Send();
        return g_pSendStatsThread.Get();
    }
    static void SendAndWait()
    {
        auto thread = Send();
        ASSERT_NE(nullptr, thread);
        ASSERT_TRUE(thread->Wait(15000));
    }
};

struct QueryCase {
    const char* name;
    Records records;
    const wchar_t* userId;
    bool attached;        // the store has a settings object to read the id from
    const wchar_t* link;  // path of statistic_link on the server
    const char* query;    // what follows the link's path
};

void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatsQuery : public StatsSendTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(StatsQuery, CarriesEveryRecordOnceInItsPlace)
{
    const QueryCase& c = GetParam();
    g_settings.Set(&SettingsFields::UserID, WString(c.userId));
    if (!c.attached)
        g_statistics.m_pSettings = nullptr;
    Add(c.records);
    UseStatsLink(testenv::FromUtf8(c.name), c.link);

    // The builder alone, then the request as the server received it.
    std::vector<std::wstring> tags, values;
    for (const Record& r : c.records) {
        tags.push_back(r.first);
        values.push_back(r.second);
    }
    const auto batches = BuildStatsBatches(tags, values, 0, c.attached ? c.userId : L"", std::wstring(c.link).substr(1));
    ASSERT_EQ(1u, batches.size());
    EXPECT_EQ(0u, batches[0].first);
    EXPECT_EQ(c.records.size(), batches[0].count);
    EXPECT_EQ(testenv::FromUtf8(c.query), batches[0].query);

    RequestLog log;
    SendAndWait();
    const auto requests = StatsRequests(log);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ(testenv::ToUtf8(c.link) + c.query, requests[0].target);
    EXPECT_EQ(Records{}, Stored());
    EXPECT_EQ(Codes{}, Errors());
}

INSTANTIATE_TEST_SUITE_P(
    Queries, StatsQuery,
    ::testing::Values(
        QueryCase{"SingletonsFirstThenRepeatedTagsInFileOrder",
                  {{L"b", L"1"}, {L"a", L"2"}, {L"c", L"3"}, {L"a", L"4"}}, kUserId, true, L"/stats/ss-example",
                  "?USERID=USER-1&b=1&c=3&a[]=2&a[]=4"},
        QueryCase{"OneTagThreeTimes", {{L"t", L"1"}, {L"t", L"2"}, {L"t", L"3"}}, kUserId, true, L"/stats/ss-three",
                  "?USERID=USER-1&t[]=1&t[]=2&t[]=3"},
        QueryCase{"CaseMakesSeparateTagsUpperCaseFirst",
                  {{L"a", L"1"}, {L"b", L"2"}, {L"A", L"3"}, {L"B", L"4"}, {L"a", L"5"}}, kUserId, true,
                  L"/stats/ss-case", "?USERID=USER-1&A=3&B=4&b=2&a[]=1&a[]=5"},
        QueryCase{"PrefixSortsFirst", {{L"ab", L"1"}, {L"a", L"2"}, {L"a-", L"3"}}, kUserId, true,
                  L"/stats/ss-prefix", "?USERID=USER-1&a=2&a-=3&ab=1"},
        QueryCase{"EmptyTagFirstAndEmptyValue", {{L"z", L""}, {L"", L"x"}}, kUserId, true, L"/stats/ss-emptytag",
                  "?USERID=USER-1&=x&z="},
        QueryCase{"EmptyUserId", {{L"k", L"v"}}, L"", true, L"/stats/ss-noid", "?USERID=&k=v"},
        QueryCase{"NoSettingsAttachedSendsNoId", {{L"k", L"v"}}, kUserId, false, L"/stats/ss-detached",
                  "?USERID=&k=v"},
        QueryCase{"BlankAmpersandAndEqualsAreEncoded",
                  {{L"my tag", L"a b&c=d"}, {L"k[]", L"1+2/3%"}}, L"id 1", true, L"/stats/ss-reserved",
                  "?USERID=id%201&k%5B%5D=1%2B2%2F3%25&my%20tag=a%20b%26c%3Dd"},
        QueryCase{"NonAsciiAsUtf8AndUnreservedKept",
                  {{L"\u00e9", L"\u041f\u0440\u0438"}, {L"x", L"\U0001F600-._~"}}, kUserId, true,
                  L"/stats/ss-utf8", "?USERID=USER-1&x=%F0%9F%98%80-._~&%C3%A9=%D0%9F%D1%80%D0%B8"},
        QueryCase{"LinkWithAQueryGetsTheIdAfterAnAmpersand", {{L"k", L"v"}}, kUserId, true,
                  L"/stats/ss-query?src=app", "&USERID=USER-1&k=v"}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return info.param.name; });

TEST_F(StatsSendTest, NoRecordsMeansNoRequestButTheManifestIsRead)
{
    UseStatsLink(L"none", L"/stats/ss-none");
    const std::wstring file = testenv::DataFile(L"Statistics.xml");
    const std::string before = testenv::ReadBytes(file);
    RequestLog log;
    SendAndWait();
    EXPECT_EQ(1u, log.Matching("stats-send-none.xml").size());
    EXPECT_TRUE(StatsRequests(log).empty());
    EXPECT_EQ(before, testenv::ReadBytes(file));
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(StatsSendTest, NoStatisticLinkMeansNoRequestAndTheRecordsStay)
{
    UseStatsLink(L"nolink", L"");
    Add({{L"k", L"v"}});
    RequestLog log;
    SendAndWait();
    EXPECT_EQ(1u, log.Matching("stats-send-nolink.xml").size());
    EXPECT_TRUE(StatsRequests(log).empty());
    EXPECT_EQ((Records{{L"k", L"v"}}), Stored());
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(StatsSendTest, SendsWhenIsSendStatsIsOff)
{
    g_settings.Set(&SettingsFields::isSendStats, false);
    UseStatsLink(L"off", L"/stats/ss-off");
    Add({{L"k", L"v"}});
    RequestLog log;
    SendAndWait();
    EXPECT_EQ(1u, StatsRequests(log).size());
    EXPECT_EQ(Records{}, Stored());
}

struct AnswerCase {
    const char* name;
    const wchar_t* link;
    bool accepted;  // the records are removed
    Codes errors;
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatsAnswer : public StatsSendTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(StatsAnswer, OnlyA2xxRemovesTheRecords)
{
    const AnswerCase& c = GetParam();
    const Records records{{L"a", L"1"}, {L"b", L"2"}, {L"a", L"3"}};
    Add(records);
    UseStatsLink(testenv::FromUtf8(c.name), c.link);
    RequestLog log;
    SendAndWait();
    EXPECT_EQ(1u, StatsRequests(log).size());
    EXPECT_EQ(c.accepted ? Records{} : records, Stored());
    EXPECT_EQ(c.errors, Errors());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, StatsAnswer,
    ::testing::Values(AnswerCase{"Ok", L"/stats/ss-200", true, {}},
                      AnswerCase{"NoContent", L"/b/status=204/stats/ss-204", true, {}},
                      AnswerCase{"Found", L"/b/status=302/stats/ss-302", false, {}},
                      AnswerCase{"NotModified", L"/b/status=304/stats/ss-304", false, {}},
                      AnswerCase{"NotFound", L"/b/status=404/stats/ss-404", false, {404}},
                      AnswerCase{"ServerError", L"/b/status=500/stats/ss-500", false, {500}},
                      AnswerCase{"BeyondTheKnownRange", L"/b/status=600/stats/ss-600", false, {}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(StatsSendTest, ARedirectIsNotFollowed)
{
    const std::wstring location = PrefixValue(HttpUrl(L"/stats/ss-followed"));
    UseStatsLink(L"redirect", L"/b/location=" + location + L"/stats/ss-moved");
    Add({{L"k", L"v"}});
    RequestLog log;
    SendAndWait();
    const auto requests = StatsRequests(log);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/b/location=" + testenv::ToUtf8(location) + "/stats/ss-moved?USERID=USER-1&k=v", requests[0].target);
    EXPECT_TRUE(log.Matching("/stats/ss-followed").empty());
    EXPECT_EQ((Records{{L"k", L"v"}}), Stored());
    EXPECT_EQ(Codes{}, Errors());
}

class StatsDuringRequest : public StatsSendTest, public ::testing::WithParamInterface<bool> {};

// Records stored while the request is under way were not sent and stay,
// also when the store was cleared meanwhile.
TEST_P(StatsDuringRequest, OnlyTheSentRecordsAreRemoved)
{
    const bool clearFirst = GetParam();
    Add({{L"a", L"1"}, {L"b", L"2"}});
    UseStatsLink(clearFirst ? L"slow-cleared" : L"slow", L"/b/delay_ms=1500/stats/ss-slow");
    RequestLog log;
    auto thread = Send();
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(WaitForRequest(log, "/stats/ss-slow"));
    if (clearFirst)
        Stats_Clear();
    Add({{L"late", L"3"}});
    ASSERT_TRUE(thread->Wait(15000));

    const auto requests = StatsRequests(log);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/b/delay_ms=1500/stats/ss-slow?USERID=USER-1&a=1&b=2", requests[0].target);
    EXPECT_EQ((Records{{L"late", L"3"}}), Stored());
    EXPECT_EQ(Codes{}, Errors());
}

INSTANTIATE_TEST_SUITE_P(Store, StatsDuringRequest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ClearedMeanwhile" : "AddedMeanwhile";
                         });

TEST_F(StatsSendTest, TwoSendsInARowMakeOneRequest)
{
    Add({{L"k", L"v"}});
    UseStatsLink(L"twice", L"/b/delay_ms=1000/stats/ss-twice");
    RequestLog log;
    auto first = Send();
    auto second = Send();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, g_pSendStatsThread.Get());  // the slot holds the latest start
    ASSERT_TRUE(first->Wait(15000));
    ASSERT_TRUE(second->Wait(15000));
    EXPECT_EQ(1u, StatsRequests(log).size());
    EXPECT_EQ(Records{}, Stored());
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(StatsSendTest, AnAbortedSendReportsNothingAndKeepsTheRecords)
{
    const Records records{{L"a", L"1"}, {L"b", L"2"}};
    Add(records);
    UseStatsLink(L"abort", L"/b/delay_ms=2000/stats/ss-abort");
    RequestLog log;
    auto thread = Send();
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(WaitForRequest(log, "/stats/ss-abort"));
    // A running send is among the registered workers, so nothing loses it.
    const auto running = platform::RunningWorkers();
    EXPECT_NE(running.end(), std::find(running.begin(), running.end(), thread));

    AbortFetch(g_statsHandles);
    ASSERT_TRUE(thread->Wait(15000));
    EXPECT_EQ(records, Stored());
    EXPECT_EQ(Codes{}, Errors());
    ExpectRecordEmpty(g_statsHandles);
}

// The whole store arrives, each record once and in the store's order, in
// requests that common servers accept; the repeated tags keep their "[]"
// form in every request, also where their records straddle two of them.
TEST_F(StatsSendTest, ALargeStoreGoesOutInBoundedRequestsCompleteAndInOrder)
{
    const Records records = testenv::NumberedStatsRecords(1000);
    testenv::WriteStatisticsStore(records);
    UseStatsLink(L"many", L"/stats/ss-many");
    RequestLog log;
    SendAndWait();

    std::vector<std::string> targets;
    for (const auto& request : StatsRequests(log))
        targets.push_back(request.target);
    testenv::ExpectDeliveredInOrder(records, targets, "USER-1", kMaxStatsTargetBytes);
    EXPECT_EQ(Records{}, Stored());
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(StatsSendTest, ARecordTooLongForOneRequestGoesAlone)
{
    const std::wstring longValue(kMaxStatsTargetBytes, L'x');
    Add({{L"a", L"1"}, {L"big", longValue}, {L"c", L"3"}});
    UseStatsLink(L"toolong", L"/stats/ss-toolong");
    RequestLog log;
    SendAndWait();
    const auto requests = StatsRequests(log);
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("/stats/ss-toolong?USERID=USER-1&a=1", requests[0].target);
    EXPECT_EQ("/stats/ss-toolong?USERID=USER-1&big=" + testenv::ToUtf8(longValue), requests[1].target);
    EXPECT_EQ("/stats/ss-toolong?USERID=USER-1&c=3", requests[2].target);
    EXPECT_EQ(Records{}, Stored());
}

TEST_F(StatsSendTest, ARefusedRequestEndsTheSendAndKeepsItsRecordsAndTheLaterOnes)
{
    // Two requests' worth; the link refuses them all, so the first fails.
    const std::wstring half(kMaxStatsTargetBytes / 2, L'x');
    const Records records{{L"a", half}, {L"b", half}, {L"c", L"3"}};
    Add(records);
    UseStatsLink(L"refused", L"/b/status=503/stats/ss-refused");
    RequestLog log;
    SendAndWait();
    EXPECT_EQ(1u, StatsRequests(log).size());
    EXPECT_EQ(records, Stored());
    EXPECT_EQ(Codes{503}, Errors());
}

// The server accepts every request, but the store's file is held by another
// program, so the records cannot be removed: one report, and the records
// the server has are not sent again; the next send removes them.
TEST_F(StatsSendTest, AFailedRemovalIsReportedOnceAndTheDeliveredRecordsAreNotSentAgain)
{
    // One request each.
    const std::wstring half(kMaxStatsTargetBytes / 2, L'x');
    const Records records{{L"a", half}, {L"b", half}, {L"c", half}};
    Add(records);
    const std::wstring release = L"release-stats-removal";
    testenv::RemoveFile(testenv::Env(L"VT_STATE_DIR") + L"\\dyn\\" + release);
    UseStatsLink(L"held", L"/b/hold=" + release + L"/stats/ss-held");
    RequestLog log;
    auto thread = Send();
    ASSERT_NE(nullptr, thread);
    ASSERT_TRUE(WaitForRequest(log, "/stats/ss-held"));
    platform::UniqueHandle held(CreateFileW(testenv::DataFile(L"Statistics.xml").c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    WriteServedFile(release, "");
    ASSERT_TRUE(thread->Wait(15000));
    EXPECT_EQ(3u, StatsRequests(log).size()) << "the records went in three requests";
    ASSERT_EQ(1u, Errors().size());
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), Errors()[0]);

    // Still held: nothing can be read, so nothing is sent.
    RequestLog again;
    SendAndWait();
    held.Reset();
    EXPECT_EQ(records, Stored()) << "the file was changed while it was held";

    // Free again: the delivered records are removed, not sent a second time.
    Add({{L"late", L"4"}});
    SendAndWait();
    const auto later = StatsRequests(again);
    ASSERT_EQ(1u, later.size());
    EXPECT_EQ("/b/hold=" + testenv::ToUtf8(release) + "/stats/ss-held?USERID=USER-1&late=4", later[0].target);
    EXPECT_EQ(Records{}, Stored());
    EXPECT_EQ(1u, Errors().size());
}

// The bound on a link's length is on statistic_link as the manifest gives
// it, not on the request the library makes of it; a control character in
// it is refused like any other link's.
TEST_F(StatsSendTest, TheLinkIsCheckedAsTheManifestGivesIt)
{
    const std::wstring head = HttpUrl(L"/stats/ss-bounded-");
    const auto linkOf = [&](size_t length) { return head + std::wstring(length - head.size(), L'x'); };
    const Records records{{L"a", L"1"}, {L"b", std::wstring(500, L'y')}};
    struct Case {
        const char* name;
        std::wstring link;
        DWORD error;
    } cases[] = {
        {"too long", linkOf(2084), ERROR_INTERNET_INVALID_URL},
        {"control character", head + L"a&#13;&#10;X-Evil: 1", ERROR_INTERNET_INVALID_URL},
        {"the longest", linkOf(2083), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stats_Clear();
        Add(records);
        ClearErrors();
        UseManifest(HttpUrl(ServeManifest(L"bounded", c.link)));
        RequestLog log;
        SendAndWait();
        const auto requests = log.Matching("/stats/ss-bounded-");
        if (c.error) {
            EXPECT_EQ(Codes{c.error}, Errors());
            EXPECT_EQ(records, Stored());
            EXPECT_TRUE(requests.empty());
        } else {
            EXPECT_EQ(Codes{}, Errors());
            EXPECT_EQ(Records{}, Stored());
            ASSERT_EQ(1u, requests.size());
            EXPECT_GT(requests[0].target.size(), 2083u) << "the query goes beyond the link's bound";
        }
    }
}
