// Module objects of the download: its two busy guards and its handles.
#pragma once

#include "platform/Sync.h"
#include "engine/net/HttpFetch.h"

extern platform::BusyGuard g_downloadMutex;        // a download runs; probed by the check threads
extern platform::BusyGuard g_progressDialogMutex;  // the progress dialog is up
extern InternetHandles g_downloadHandles;          // the installer download
