// How the download and its progress window hand over. The download must not
// drive a window that is not there yet, and must not wait without end for
// one that will never come: the progress-dialog thread says which of the two
// it is, and the download waits, for a bounded time, until it has said so.
//
//   the download's starter:  Reset(), then start the progress-dialog thread
//   the progress thread:     SetUp(...) once its dialog is initialised, or
//                            SetNever(code) on every road on which no dialog
//                            will come (its guard was taken, the dialog could
//                            not be created)
//   the download thread:     Wait(kWait); Up gives the windows to drive (which
//                            the user may have closed since: test them), Never
//                            the reason, Pending that the time ran out
//
// Only the first decision after a Reset counts. Safe on any thread; holds no
// system object, so a module-wide instance needs no construction at load.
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

    // Forgets the last decision: a new progress window is about to start.
    void Reset();
    // The dialog is initialised; these are the windows the download drives.
    void SetUp(HWND dialog, HWND progressBar);
    // No progress window will come, for the reason `code` (0 is taken as
    // ERROR_CAN_NOT_COMPLETE, so the download can always report one).
    void SetNever(DWORD code);

    // The decision, waiting up to `milliseconds` for it; Pending when the time
    // ran out without one. Waits without letting sent messages through: call
    // it from a thread whose windows (if any) nobody sends to meanwhile.
    Outcome Wait(DWORD milliseconds) const;

private:
    void Decide(const Outcome& outcome);

    mutable SRWLOCK m_lock = SRWLOCK_INIT;
    mutable CONDITION_VARIABLE m_decided = CONDITION_VARIABLE_INIT;
    Outcome m_outcome;
};
