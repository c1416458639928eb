#include "engine/net/StatsSender.h"

#include <algorithm>
#include <map>

#include "platform/Com.h"
#include "engine/module/StopState.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/Statistics.h"
#include "engine/net/HttpFetch.h"
#include "engine/net/Manifest.h"
#include "engine/net/UrlSplit.h"

using platform::WString;

namespace {

// Code unit by code unit as unsigned numbers, so that the order does not
// depend on how the library's wchar_t compares.
struct OrdinalLess {
    bool operator()(const WString& a, const WString& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return static_cast<unsigned short>(x) < static_cast<unsigned short>(y);
        });
    }
};

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

WString PercentEncodeUtf8(const WString& text)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    WString out;
    for (char byte : platform::WideToUtf8(text)) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c)) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

WString BuildStatsQuery(const std::vector<WString>& tags, const std::vector<WString>& values, const WString& userId,
                        bool linkHasQuery)
{
    // Each distinct tag with the positions of its records, in file order.
    std::map<WString, std::vector<size_t>, OrdinalLess> records;
    const size_t count = std::min(tags.size(), values.size());
    for (size_t i = 0; i < count; ++i)
        records[tags[i]].push_back(i);

    WString query = (linkHasQuery ? L"&USERID=" : L"?USERID=") + PercentEncodeUtf8(userId);
    for (const auto& entry : records) {
        if (entry.second.size() == 1)
            query += L"&" + PercentEncodeUtf8(entry.first) + L"=" + PercentEncodeUtf8(values[entry.second[0]]);
    }
    for (const auto& entry : records) {
        if (entry.second.size() < 2)
            continue;
        const WString name = PercentEncodeUtf8(entry.first);
        for (size_t position : entry.second)
            query += L"&" + name + L"[]=" + PercentEncodeUtf8(values[position]);
    }
    return query;
}

DWORD SendStatsThreadProc(const SendStatsThreadParams* params, const StatisticLink& given)
{
    platform::BusyScope sending(g_sendStatsMutex);
    if (!sending.Held())
        return 0;  // another send is under way
    platform::ScopedComInit com;
    if (!com.Usable())
        return 0;

    WString linkText = given.text;
    if (given.given && !given.present)
        return 0;  // the check's manifest names no statistics link
    if (!given.given) {
        platform::Variant link;
        if (!GetManifestTag(L"statistic_link", link.Get()) || link.Value().vt != VT_BSTR)
            return 0;  // the manifest read has reported its own failures
        linkText = link.Text();
    }
    WString host, path, scheme;
    SplitUrlText(linkText, host, path, scheme);

    std::vector<WString> tags, values;
    unsigned long resetMark = 0;
    if (FAILED(params->pStatistics->ReadAll(tags, values, &resetMark)) || tags.empty())
        return 0;  // nothing to send: no request, the store untouched

    CLibSettings* const settings = params->pStatistics->m_pSettings.load();
    const WString userId = settings ? settings->Get(&SettingsFields::UserID) : WString();
    const bool linkHasQuery = path.find(L'?') != WString::npos;
    const WString object = path + BuildStatsQuery(tags, values, userId, linkHasQuery);

    // WinINet would follow a redirect and count the final answer; a redirect
    // is not an acceptance, so it must reach us as its own status.
    HttpFetch fetch(*params->pHandles);
    if (!fetch.Open(host, object, scheme, INTERNET_FLAG_NO_AUTO_REDIRECT))
        return 0;  // reported by the fetch unless aborted; the records stay
    const DWORD status = fetch.StatusCode();
    if (status < 200 || status > 299) {
        fetch.Fail(status);
        return 0;
    }
    // Records stored while the request ran are after the sent ones and stay;
    // after a Stats_Clear meanwhile nothing is removed.
    params->pStatistics->RemoveSentRecords(tags.size(), resetMark);
    return 0;
}

std::shared_ptr<platform::WorkerThread> StartSendStatsThread(const StatisticLink& link)
{
    if (IsStopping())
        return nullptr;  // nothing new starts while a stop runs
    return g_pSendStatsThread.Replace([&link] {
        g_sendStatsParams.pSettings = &g_settings;
        g_sendStatsParams.pHandles = &g_statsHandles;
        g_sendStatsParams.pStatistics = &g_statistics;
        // The thread works on its own copy: a later start writes the global
        // record while this thread may still read it.
        const SendStatsThreadParams params = g_sendStatsParams;
        return platform::WorkerThread::Start([params, link] { return SendStatsThreadProc(&params, link); });
    });
}
