#include "engine/lifecycle/StopRoutine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/MessageWait.h"
#include "platform/WorkerThread.h"
#include "dialogs/UpdateDialogStop.h"
#include "engine/check/CheckState.h"
#include "engine/download/DownloadProgress.h"
#include "engine/download/DownloadState.h"
#include "engine/host/LibraryBoxes.h"
#include "engine/host/ParentWindow.h"
#include "engine/host/StopState.h"
#include "engine/net/Manifest.h"
#include "engine/net/StatsSender.h"
#include "engine/schedule/Schedule.h"
#include "engine/schedule/ScheduledCheckStart.h"

using platform::WorkerThread;
using Workers = std::vector<std::shared_ptr<WorkerThread>>;

namespace {

// Marks every running worker that `seen` does not hold yet as cancelled and
// adds it there. Workers that start while the stop runs (the few that a
// start under way let through) are found by the next call.
void MarkNewWorkersCancelled(Workers& seen)
{
    for (std::shared_ptr<WorkerThread>& worker : platform::RunningWorkers()) {
        if (std::find(seen.begin(), seen.end(), worker) != seen.end())
            continue;
        worker->MarkCancelled();
        seen.push_back(std::move(worker));
    }
}

// The fetches are marked aborted before their handles are closed, so none
// of them reports what the closing does to it.
void AbortTransfers()
{
    AbortFetch(g_manifestHandles);
    if (const std::shared_ptr<DownloadRecord> download = g_lastDownload.Get())
        download->Cancel();
    AbortFetch(g_statsHandles);
}

bool Holds(const Workers& workers, const std::shared_ptr<WorkerThread>& worker)
{
    return std::find(workers.begin(), workers.end(), worker) != workers.end();
}

// The waits for the workers the stop has named, one after the other, each
// bounded by kStopWaitMs: the scheduled check, the manual check (both may
// still act on how the stop ended their dialogs, and wait for their
// download), the download until its thread has done all its work (its
// progress window closed by that thread, the progress thread gone), then
// the statistics thread. Never the calling thread: a host callback may run
// the stop on a worker, which may then be the download's own thread, so the
// download's end is only waited for from a thread that is none of the
// library's. A worker whose wait runs out is given up on there and then:
// an answer a host gives it later, while the stop still waits for others,
// is dropped like one given after the stop. Gives back those workers.
Workers WaitForNamedWorkers()
{
    Workers givenUp;
    const auto waitFor = [&givenUp](const std::shared_ptr<WorkerThread>& worker) {
        if (!worker || worker->Id() == GetCurrentThreadId() || worker->Wait(0))
            return;
        if (!platform::WaitLettingSentMessagesThrough(worker->Handle(), kStopWaitMs)) {
            worker->MarkAbandoned();
            givenUp.push_back(worker);
        }
    };
    waitFor(g_hScheduledCheckThread.Get());
    waitFor(g_pManualCheckThread.Get());
    if (const std::shared_ptr<DownloadRecord> download = g_lastDownload.Get()) {
        if (!platform::CurrentWorker() &&
            !platform::WaitLettingSentMessagesThrough(download->EndedEvent(), kStopWaitMs)) {
            // Held inside a platform call that closing its handles does not
            // end (a stalled server): given up on, and its progress window,
            // which that thread would have closed, is closed here.
            if (const std::shared_ptr<WorkerThread> thread = download->Thread()) {
                thread->MarkAbandoned();
                givenUp.push_back(thread);
            }
            CloseProgressWindow(*download, download->ProgressThread(), kDialogStopBound);
        }
    }
    waitFor(g_pSendStatsThread.Get());
    return givenUp;
}

// Waits for the workers until all have ended or the deadline has passed,
// never for the calling thread (a host callback may run the stop on a
// worker) nor for those in `givenUp`, which a wait of their own has already
// given up on. Workers that appear meanwhile are cancelled and waited for
// too. Gives back those that still run.
Workers WaitForWorkers(Workers seen, const Workers& givenUp, ULONGLONG deadline)
{
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        bool allEnded = true;
        for (const std::shared_ptr<WorkerThread>& worker : seen) {
            if (worker->Id() == self || worker->Wait(0) || Holds(givenUp, worker))
                continue;
            const ULONGLONG now = GetTickCount64();
            const DWORD remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
            if (!platform::WaitLettingSentMessagesThrough(worker->Handle(), remaining))
                allEnded = false;
        }
        const size_t known = seen.size();
        MarkNewWorkersCancelled(seen);
        if (seen.size() == known && (allEnded || GetTickCount64() >= deadline))
            break;
        if (seen.size() != known)
            AbortTransfers();  // a newcomer's transfer, if it got one
    }
    Workers running;
    for (const std::shared_ptr<WorkerThread>& worker : seen) {
        if (!worker->Wait(0))
            running.push_back(worker);
    }
    return running;
}

}  // namespace

void StopAllWork()
{
    // First of all: from here on nothing new starts, and every worker that
    // runs now is to end.
    StopScope stopping;
    Workers targets;
    MarkNewWorkersCancelled(targets);

    // An open silent-update dialog is answered with "install on next
    // launch" through its own window, so that the update it offers is
    // installed at the next launch; the pause lets it take the command.
    PostInstallOnNextLaunchToSilentDialog();
    Sleep(50);

    StopSchedule();
    AbortTransfers();

    // Each open update dialog is sent its close request through its own
    // window, with a bounded wait: the silent one ends with the command
    // posted above (or -1 without it), the new-version one with its choice.
    SendCloseRequestToSilentDialog();
    SendCloseRequestToNewVersionDialog();

    EndLibraryBoxes();

    // The named workers in their order, then every other one (the timer
    // thread, the progress thread, any that came up meanwhile).
    const Workers givenUp = WaitForNamedWorkers();
    const Workers stillRunning = WaitForWorkers(std::move(targets), givenUp, GetTickCount64() + kStopWaitMs);
    for (const std::shared_ptr<WorkerThread>& worker : stillRunning)
        worker->MarkAbandoned();

    // The records of threads that have been waited for.
    g_pSendStatsThread.Take();
    g_hScheduledCheckThread.Take();
    DetachParentWindow();

    // Last of all, so that no timer is left armed: a check that acted on
    // the outcome the stop gave its dialog (remind me later re-arms) could
    // not arm while the stop runs, and nothing it armed before survives.
    StopSchedule();
}
