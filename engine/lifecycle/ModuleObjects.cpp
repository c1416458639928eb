// The module's objects, all in this one file so that they are constructed in
// this order when the library loads and destroyed in the reverse order when
// it unloads. Each is declared by the header of the module that owns it.
// Their constructors do no COM work and start nothing: the loader lock is
// held, and the loading thread's apartment is the host's business.
#include <atomic>

#include "platform/Sync.h"
#include "platform/WorkerSlot.h"
#include "dialogs/DownloadProgressDialog.h"
#include "dialogs/LibSettingsDlg.h"
#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"
#include "engine/check/CheckState.h"
#include "engine/check/ScheduledCheck.h"
#include "engine/download/DownloadState.h"
#include "engine/install/Installation.h"
#include "engine/install/LibProxy.h"
#include "engine/host/Application.h"
#include "engine/host/Callbacks.h"
#include "engine/host/ParentWindow.h"
#include "engine/net/HttpFetch.h"
#include "engine/net/Manifest.h"
#include "engine/net/StatsSender.h"
#include "engine/schedule/ScheduledCheckStart.h"
#include "engine/schedule/UpdateTimer.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/SkippedVersions.h"
#include "engine/stores/Statistics.h"
#include "gui/controls/CheckBoxFont.h"

platform::CriticalSection g_manifestFetchLock;
platform::CriticalSection g_htmlFetchLock;
platform::BusyGuard g_checkMutex;
platform::BusyGuard g_downloadMutex;
platform::BusyGuard g_progressDialogMutex;
platform::BusyGuard g_sendStatsMutex;
CLibSettings g_settings;  // builds the data-folder path and creates the folders
CLibProxy g_proxy;
CLibStatistics g_statistics;            // creates Statistics.xml when it is missing
CLibSkippedVersions g_skippedVersions;  // creates SkippedVersions.xml when it is missing
CLibSettingsDlg g_settingsDlg;  // no window until Update_ShowConfigDlg
UpdateTimerBlock g_updateTimer;  // idle: no timer, no thread
CDownloadProgressDialog g_downloadProgressDlg;  // no window, and no font until it is first shown
ProxyPath g_proxyPath;
CLibApp theApp;
platform::Window g_parentWnd;  // no window attached
platform::Font g_checkBoxFont;  // no font at load: created at the first check box

// Plain records: constant-initialised, zero at load (the download flag: 1
// until a download has completed).
CallbackTable g_callbacks;
InternetHandles g_manifestHandles;
InternetHandles g_htmlHandles;
InternetHandles g_downloadHandles;
InternetHandles g_statsHandles;
std::atomic<DWORD> g_proxyPid{0};
CheckThreadParams g_checkParams;
SendStatsThreadParams g_sendStatsParams;
DownloadThreadParams g_downloadParams;
std::atomic<int> g_downloadIncomplete{1};
DownloadSlot g_lastDownload;
platform::WorkerSlot g_pManualCheckThread;
platform::WorkerSlot g_pSendStatsThread;
platform::WorkerSlot g_hScheduledCheckThread;
std::atomic<ScheduledCheckStart> g_scheduledCheckStart{&StartScheduledCheckThread};
RunningDialog<CLibSilentUpdateDlg> g_pSilentUpdateDlg;
RunningDialog<CNewVersionElasticDialog> g_pNewVersionDlg;
