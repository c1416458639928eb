// The stop routine's "stopping" state, one for the whole process, and the
// library's "closed" state.
//
// While a stop runs, the library starts nothing new: no timer is armed, and
// no fetch, message box or dialog is started, so that nothing the stop has
// just cancelled comes back behind its back. The state ends when the stop
// returns, since its callers may arm the schedule again right after.
//
// How a starter uses it: test IsStopping() under the lock that guards the
// record of the work it starts, and start nothing when it is set. A stop
// sets the state (StopScope) before it takes that lock to cancel the work,
// so a start either came first (and the stop cancels it) or sees the state
// (and starts nothing). Showing a message box or a dialog cannot be made
// atomic in that way; a test just before it keeps new ones out.
#pragma once

// Marks a stop under way for its lifetime. Stops on several threads may
// overlap: the state lasts until the last of them has ended.
class StopScope {
public:
    StopScope();
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;
};

// True while a StopScope lives on any thread.
bool IsStopping();

// Closed: Update_Close has begun, and no Update_Init has come since. The
// library then starts no worker and arms no timer (every start of a worker
// is refused), so nothing of it runs on, or keeps it loaded, after the host
// has closed it; a settings dialog still open stores what it saves in memory
// only. Open at load.
void MarkLibraryClosed();
void MarkLibraryOpen();
bool IsLibraryClosed();
