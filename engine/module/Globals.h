// The module's global objects and plain global records.
#pragma once

#include <atomic>

#include "platform/Sync.h"
#include "platform/WorkerSlot.h"
#include "engine/net/HttpFetch.h"
#include "engine/install/Installation.h"
#include "engine/install/LibProxy.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/SkippedVersions.h"
#include "engine/stores/Statistics.h"
#include "engine/net/StatsSender.h"

extern platform::CriticalSection g_manifestFetchLock;  // serialises Update_GetXml
extern platform::CriticalSection g_htmlFetchLock;      // serialises Update_GetHTML
extern platform::BusyGuard g_checkMutex;               // a check thread runs
extern platform::BusyGuard g_downloadMutex;            // a download runs
extern platform::BusyGuard g_progressDialogMutex;      // the progress dialog is up
extern platform::BusyGuard g_sendStatsMutex;           // statistics are being sent
extern CLibSettings g_settings;
extern CLibProxy g_proxy;
extern CLibStatistics g_statistics;
extern CLibSkippedVersions g_skippedVersions;
extern ProxyPath g_proxyPath;  // the launcher started last (with g_proxyPid)

// Plain records, zero at load.
extern InternetHandles g_manifestHandles;  // Update_GetXml, Update_GetXmlTag
extern InternetHandles g_htmlHandles;      // Update_GetHTML only
extern InternetHandles g_downloadHandles;  // the installer download
extern InternetHandles g_statsHandles;     // the statistics request
extern std::atomic<DWORD> g_proxyPid;      // the launcher started last; 0: none
extern SendStatsThreadParams g_sendStatsParams;  // filled by every start of the statistics thread
extern platform::WorkerSlot g_pSendStatsThread;  // the statistics thread started last
