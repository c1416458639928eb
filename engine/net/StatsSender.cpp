#include "engine/net/StatsSender.h"

#include <algorithm>
#include <map>

#include "platform/Com.h"
#include "platform/LastError.h"
#include "engine/host/Callbacks.h"
#include "engine/host/StopState.h"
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

// The bytes a path takes in the request line at most: a character beyond
// ASCII may go out percent-encoded.
size_t TargetBytes(const WString& path)
{
    size_t bytes = 0;
    for (wchar_t c : path)
        bytes += c < 0x80 ? 1 : 9;  // a UTF-16 unit is at most three UTF-8 bytes, %XX each
    return bytes;
}

// Records the server accepted that are still in the store because their
// removal could not be saved: the first `count` records of the store as it
// stood at `resetMark`, reported once (`reported`) until a removal works
// again. Kept while the library stays loaded, so they are not sent twice;
// after a reload they are sent again (at least once, never dropped). A
// plain record, zero at load; only the send that holds g_sendStatsMutex
// reads or writes it.
struct AcceptedRecords {
    size_t count;
    unsigned long resetMark;
    bool reported;
};
AcceptedRecords g_acceptedNotRemoved;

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

std::vector<StatsBatch> BuildStatsBatches(const std::vector<WString>& tags, const std::vector<WString>& values,
                                          size_t begin, const WString& userId, const WString& path,
                                          size_t maxTargetBytes)
{
    const size_t count = std::min(tags.size(), values.size());
    std::map<WString, size_t, OrdinalLess> occurrences;
    for (size_t i = 0; i < count; ++i)
        ++occurrences[tags[i]];

    // Each record's pair as it goes into a query.
    std::vector<WString> pairs(count);
    for (size_t i = begin; i < count; ++i) {
        const bool repeated = occurrences[tags[i]] > 1;
        pairs[i] = L"&" + PercentEncodeUtf8(tags[i]) + (repeated ? L"[]=" : L"=") + PercentEncodeUtf8(values[i]);
    }
    const WString head = (path.find(L'?') != WString::npos ? L"&USERID=" : L"?USERID=") + PercentEncodeUtf8(userId);
    const size_t fixedBytes = 1 + TargetBytes(path) + head.size();

    std::vector<StatsBatch> batches;
    for (size_t first = begin; first < count;) {
        // At least one record, then as many more as fit.
        size_t end = first + 1;
        size_t bytes = fixedBytes + pairs[first].size();
        while (end < count && bytes + pairs[end].size() <= maxTargetBytes)
            bytes += pairs[end++].size();

        // The batch's tags in ordinal order with their records in file order.
        std::map<WString, std::vector<size_t>, OrdinalLess> records;
        for (size_t i = first; i < end; ++i)
            records[tags[i]].push_back(i);
        WString query = head;
        for (const auto& entry : records) {
            if (occurrences[entry.first] == 1)
                query += pairs[entry.second[0]];
        }
        for (const auto& entry : records) {
            if (occurrences[entry.first] > 1) {
                for (size_t position : entry.second)
                    query += pairs[position];
            }
        }
        batches.push_back(StatsBatch{first, end - first, std::move(query)});
        first = end;
    }
    return batches;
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

    CLibStatistics& store = *params->pStatistics;
    std::vector<WString> tags, values;
    unsigned long resetMark = 0;
    if (FAILED(store.ReadAll(tags, values, &resetMark)) || tags.empty())
        return 0;  // nothing to send: no request, the store untouched

    // Records at the store's front that an earlier send had delivered: they
    // are not sent again, only their removal is tried again. A reset since
    // took them away.
    AcceptedRecords& accepted = g_acceptedNotRemoved;
    if (accepted.resetMark != resetMark)
        accepted = AcceptedRecords{};
    const size_t alreadyDelivered = std::min(accepted.count, tags.size());
    size_t removable = alreadyDelivered;  // delivered, still at the store's front
    bool storeReset = false;
    // The delivered records are removed from the front; true while the store
    // still holds what was read (a reset meanwhile means nothing more is
    // sent).
    auto removeDelivered = [&] {
        const HRESULT hr = store.RemoveSentRecords(removable, resetMark);
        if (hr == S_OK) {
            removable = 0;
            accepted.reported = false;
            return true;
        }
        if (hr == S_FALSE) {
            storeReset = true;
            return false;
        }
        if (!accepted.reported) {
            CallOnError(platform::ErrorCodeOf(hr));
            accepted.reported = true;
        }
        return true;
    };

    if (removable == 0 || removeDelivered()) {
        CLibSettings* const settings = store.m_pSettings.load();
        const WString userId = settings ? settings->Get(&SettingsFields::UserID) : WString();
        const ProxySettings proxy = params->pSettings->Get(&SettingsFields::proxy);
        const std::vector<StatsBatch> batches = BuildStatsBatches(tags, values, alreadyDelivered, userId, path);
        for (size_t i = 0; i < batches.size(); ++i) {
            // One send is one piece of work for an abort: a stop that comes
            // between two requests ends the rest as well.
            HttpFetch fetch(*params->pHandles, FetchDeadline::Overall, i == 0 ? FetchStart::New : FetchStart::Continued);
            // A redirect is not an acceptance: it is not followed, and its
            // status keeps the records. The link is checked as the manifest
            // gives it; the query has its own bound.
            if (!fetch.Open(proxy, host, path, scheme, Redirects::AsStatus, batches[i].query))
                break;  // reported by the fetch unless aborted; the records stay
            const DWORD status = fetch.StatusCode();
            if (status < 200 || status > 299)
                break;  // not accepted, and not a failure the fetch reports: kept
            // Records stored while the requests ran come after the sent ones
            // and stay.
            removable += batches[i].count;
            if (!removeDelivered())
                break;
        }
    }
    accepted = storeReset || removable == 0 ? AcceptedRecords{} : AcceptedRecords{removable, resetMark, accepted.reported};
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
