// Module objects of the download: its two busy guards, its handles, its
// parameter record, its flag, and the record of the download started last.
#pragma once

#include <atomic>

#include "platform/Sync.h"
#include "engine/download/DownloadRecord.h"
#include "engine/net/HttpFetch.h"

extern platform::BusyGuard g_downloadMutex;        // a download runs; probed by the check threads
extern platform::BusyGuard g_progressDialogMutex;  // the progress dialog is up
extern InternetHandles g_downloadHandles;          // the running download's WinINet handles
extern DownloadThreadParams g_downloadParams;      // filled by every accepted Update_DownloadV2
// 1 at load and from the start of every download; 0 once a download has
// completed. Whoever waits for one download reads its record instead.
extern std::atomic<int> g_downloadIncomplete;
extern DownloadSlot g_lastDownload;                // the download started last
