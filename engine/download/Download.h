// The download of an installer: Update_DownloadV2's engine side, the
// download thread, and the module records they share.
#pragma once

#include <memory>

#include "platform/WideString.h"
#include "platform/WorkerThread.h"
#include "engine/download/DownloadRecord.h"
#include "engine/download/DownloadState.h"

// The most bytes that one read of the body asks for (never more than has
// arrived).
const DWORD kDownloadPieceSize = 102400;
// The pause between starting the progress thread and the download thread.
const DWORD kDownloadStartPause = 250;

// Update_DownloadV2 after its type checks: takes g_downloadMutex (a download
// already prepared or running: null, nothing changed), keeps the split link
// and the folder in the settings, starts the progress-dialog thread when
// `showProgress` is set, and then the download thread, which releases the
// guard when it ends. Null when no download thread was started (also while a
// stop runs); then nothing is left held, shown or half-started.
std::shared_ptr<DownloadRecord> StartDownload(const platform::WString& url, const platform::WString& destFolder,
                                              bool showProgress);

// The download thread's body; `record` is its own download's, and
// `progressThread` the thread that shows its progress window (null without
// one). Always 0.
DWORD DownloadThreadProc(DownloadRecord& record, std::shared_ptr<platform::WorkerThread> progressThread);
