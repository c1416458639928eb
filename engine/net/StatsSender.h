// Sending the statistics: the thread that hands the store's records to the
// manifest's statistic_link in requests of a bounded length and removes each
// request's records once the server accepted them, and the queries that
// carry them.
#pragma once

#include <memory>
#include <vector>
#include <windows.h>

#include "platform/Sync.h"
#include "platform/WideString.h"
#include "platform/WorkerSlot.h"
#include "platform/WorkerThread.h"
#include "engine/net/HttpFetch.h"

class CLibSettings;
class CLibStatistics;

// The statistics thread's parameter; every start fills g_sendStatsParams with
// g_settings, g_statsHandles and g_statistics.
struct SendStatsThreadParams {
    CLibSettings* pSettings;    // whose proxy fields the requests go through
    InternetHandles* pHandles;  // the request's handles, closed by whoever aborts it
    CLibStatistics* pStatistics;
};

// Module objects of the statistics sending.
extern platform::BusyGuard g_sendStatsMutex;     // statistics are being sent
extern InternetHandles g_statsHandles;           // the statistics request
extern SendStatsThreadParams g_sendStatsParams;  // filled by every start of the statistics thread
extern platform::WorkerSlot g_pSendStatsThread;  // the statistics thread started last

// RFC 3986 percent-encoding of the text's UTF-8 bytes: A-Z a-z 0-9 - . _ ~
// stay, every other byte becomes %XX (upper-case hexadecimal).
platform::WString PercentEncodeUtf8(const platform::WString& text);

// The longest request target (the link's path and the query) of a
// statistics request: common servers and proxies refuse a request line much
// beyond 8 KB.
const size_t kMaxStatsTargetBytes = 8000;

// One statistics request: `count` records from position `first` of the
// lists, and the query that carries them.
struct StatsBatch {
    size_t first;
    size_t count;
    platform::WString query;
};

// The requests for the records from `begin` on, given as two lists (equal
// positions are one record, in file order). Each takes as many records as
// its target ("/", `path` as SplitUrl gives it, the query) keeps within
// `maxTargetBytes`, in the lists' order; a record too long for any request
// goes alone. A query is "?USERID=" (or "&USERID=" when the path carries a
// query already) and the user id, then the distinct tags of its records in
// ordinal UTF-16 order, first each tag stored once as "&tag=value", then
// each repeated tag's records as "&tag[]=value" in file order. Whether a tag
// repeats is decided over all the records, so a tag keeps its "[]" form in
// every request. User id, tags and values are percent-encoded. Pure: no
// I/O.
std::vector<StatsBatch> BuildStatsBatches(const std::vector<platform::WString>& tags,
                                          const std::vector<platform::WString>& values, size_t begin,
                                          const platform::WString& userId, const platform::WString& path,
                                          size_t maxTargetBytes = kMaxStatsTargetBytes);

// Where a send takes the statistics link from. A check hands over the
// statistic_link of its own manifest fetch (present or not), so that a check
// asks the server for its manifest once; Stats_Send leaves it to the thread,
// which reads the manifest itself.
struct StatisticLink {
    bool given = false;    // false: the thread reads statistic_link itself
    bool present = false;  // given: whether the check's manifest has one
    platform::WString text;
};

// One send, on the calling thread (the statistics thread's body). Ends at
// once when another send holds g_sendStatsMutex. The requests go one after
// the other; only a 2xx answer counts as accepted, and each accepted
// request's records are removed before the next request. A request that
// fails ends the send, its records and the later ones kept: statuses 400 to
// 599 and the fetch's failures are reported through OnError, an abort and
// other statuses (redirects are not followed) are not. A removal that cannot
// be saved is reported once; the records the server accepted are then not
// sent again while the library stays loaded, and their removal is tried
// again by the next send. A given link that is not present sends nothing.
// Always 0.
DWORD SendStatsThreadProc(const SendStatsThreadParams* params, const StatisticLink& link = StatisticLink());

// Starts the statistics thread (Stats_Send, and the check threads when
// isSendStats is on) and keeps it in g_pSendStatsThread. Null, and
// g_pSendStatsThread empty, when the thread cannot be created; null, with
// g_pSendStatsThread as it was, while a stop runs. Never waits.
std::shared_ptr<platform::WorkerThread> StartSendStatsThread(const StatisticLink& link = StatisticLink());
