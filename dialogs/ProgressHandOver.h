// How the download and its progress window hand over. The download must not
// drive a window that is not there yet, and must not wait without end for
// one that will never come: the progress-dialog thread says which of the two
// it is, and the download waits, for a bounded time, until it has said so.
// Each download has a hand-over of its own (in its record), so a window that
// a download's progress thread is still closing never speaks for the next.
//
//   the progress thread:  SetUp(...) once its dialog is initialised (false:
//                         the download no longer wants it, the dialog ends
//                         itself), or SetNever(code) on every road on which
//                         no dialog will come (its guard was taken, the
//                         dialog could not be created)
//   the download thread:  Wait(kWait); Up gives the windows to drive (which
//                         the user may have closed since: test them), Never
//                         the reason, Pending that the time ran out, which
//                         it settles with GiveUp; GiveUp again at its end,
//                         so that a dialog that comes up late ends at once
//
// Only the first decision counts. Safe on any thread; holds no system
// object.
#pragma once

#include <windows.h>

class ProgressHandOver {
public:
    enum class State { Pending, Up, Never };

    struct Outcome {
        State state = State::Pending;
        HWND dialog = nullptr;       // with Up: the dialog's window
        HWND progressBar = nullptr;  // with Up: its progress bar
        DWORD code = 0;              // with Never: why, never 0
    };

    // How long the download waits for the progress window.
    static constexpr DWORD kWait = 10000;

    constexpr ProgressHandOver() = default;
    ProgressHandOver(const ProgressHandOver&) = delete;
    ProgressHandOver& operator=(const ProgressHandOver&) = delete;

    // Forgets the last decision.
    void Reset();
    // The dialog is initialised; these are the windows the download drives.
    // False when it was decided before (the download gave up on the window):
    // the dialog then ends itself.
    bool SetUp(HWND dialog, HWND progressBar);
    // No progress window will come, for the reason `code` (0 is taken as
    // ERROR_CAN_NOT_COMPLETE, so the download can always report one).
    void SetNever(DWORD code);

    // The decision, waiting up to `milliseconds` for it; Pending when the time
    // ran out without one. Waits without letting sent messages through: call
    // it from a thread whose windows (if any) nobody sends to meanwhile.
    Outcome Wait(DWORD milliseconds) const;
    // For the download: no window is wanted any more unless it is up
    // already, for the reason `code` (as with SetNever). The decision as it
    // stands then: Up with the windows to close, or Never.
    Outcome GiveUp(DWORD code);

private:
    // Decides `outcome` unless it was decided before; the decision that
    // stands.
    Outcome Decide(const Outcome& outcome);

    mutable SRWLOCK m_lock = SRWLOCK_INIT;
    mutable CONDITION_VARIABLE m_decided = CONDITION_VARIABLE_INIT;
    Outcome m_outcome;
};
