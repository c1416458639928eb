// The module's global objects and plain global records.
#pragma once

#include <atomic>

#include "../platform/Sync.h"
#include "Installation.h"
#include "LibProxy.h"
#include "LibSettings.h"

extern platform::CriticalSection g_manifestFetchLock;  // serialises Update_GetXml
extern platform::CriticalSection g_htmlFetchLock;      // serialises Update_GetHTML
extern platform::BusyGuard g_checkMutex;               // a check thread runs
extern platform::BusyGuard g_downloadMutex;            // a download runs
extern platform::BusyGuard g_progressDialogMutex;      // the progress dialog is up
extern platform::BusyGuard g_sendStatsMutex;           // statistics are being sent
extern CLibSettings g_settings;
extern CLibProxy g_proxy;
extern ProxyPath g_proxyPath;  // the launcher written out last

// Plain records.
extern std::atomic<DWORD> g_proxyPid;  // the launcher started last; 0: none
