// Sending the statistics: the thread that hands the store's records to the
// manifest's statistic_link in one GET and removes them once the server
// accepted them, and the query that carries them.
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
    CLibSettings* pSettings;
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

// The query of the statistics request for the records given as two lists
// (equal positions are one record, in file order): "?USERID=" (or
// "&USERID=" when the link carries a query already) and the user id, then
// the distinct tags in ordinal UTF-16 order, first each tag stored once as
// "&tag=value", then each repeated tag's records as "&tag[]=value" in file
// order. User id, tags and values are percent-encoded. Pure: no I/O.
platform::WString BuildStatsQuery(const std::vector<platform::WString>& tags,
                                  const std::vector<platform::WString>& values, const platform::WString& userId,
                                  bool linkHasQuery);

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
// once when another send holds g_sendStatsMutex. Only a 2xx answer removes
// records, and only those that were sent; any other status (redirects are
// not followed) keeps them all and is reported through OnError, as are the
// fetch's failures; an aborted request reports nothing. A given link that
// is not present sends nothing. Always 0.
DWORD SendStatsThreadProc(const SendStatsThreadParams* params, const StatisticLink& link = StatisticLink());

// Starts the statistics thread (Stats_Send, and the check threads when
// isSendStats is on) and keeps it in g_pSendStatsThread. Null, and
// g_pSendStatsThread empty, when the thread cannot be created; null, with
// g_pSendStatsThread as it was, while a stop runs. Never waits.
std::shared_ptr<platform::WorkerThread> StartSendStatsThread(const StatisticLink& link = StatisticLink());
