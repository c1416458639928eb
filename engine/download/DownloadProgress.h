// The download's side of its progress window: the progress-dialog thread
// that shows g_downloadProgressDlg, and what the download thread shows in
// it. The download thread reaches the window only through sent messages
// (the caption as window text, the bar's range and position, WM_CLOSE at its
// end), so each change has been handled when the call returns.
#pragma once

#include <windows.h>

#include "platform/WideString.h"
#include "platform/WorkerThread.h"
#include "engine/download/DownloadRecord.h"

// How long the download thread waits, at its end, for the progress thread to
// be gone (its dialog closed, its guard released).
const DWORD kProgressThreadEndWait = 10000;

// How often, at the most, the bar moves without the caption changing.
const DWORD kProgressRedrawMs = 50;

// The percentage the caption shows for `received` of `length` bytes: by
// whole kilobytes, ((received div 1024) x 100) div (length div 1024), from a
// length of 1,024 bytes on (so it stays 0 until the first kilobyte has
// come); by bytes below that; 100 for a length of 0.
int DownloadPercent(ULONGLONG received, ULONGLONG length);
// The caption itself: the percentage formatted with "%d%%".
platform::WString DownloadCaption(ULONGLONG received, ULONGLONG length);

// The progress-dialog thread's body: shows the dialog of the record's
// parameters modally unless another thread shows it (g_progressDialogMutex),
// tells the record's hand-over what became of it, and when a dialog that was
// up ends (Cancel, Esc, the close box, WM_CLOSE), cancels the download,
// which aborts its transfer (a download that has ended keeps its outcome).
// Always 0.
DWORD DownloadProgressThreadProc(DownloadRecord& record);

// Closes the record's progress window as Cancel would (one that has not come
// up yet is told not to come), then waits for `progressThread` (null: none)
// to be gone with its window, letting sent messages through; both within
// `milliseconds` in all. The download thread does so at its end; the stop
// routine does so itself when it gives up on a download thread that is
// held inside a platform call. Any thread but the progress thread.
void CloseProgressWindow(DownloadRecord& record, const std::shared_ptr<platform::WorkerThread>& progressThread,
                         DWORD milliseconds);

// The progress window as the download thread drives it. Without
// showProgress every operation does nothing and Start succeeds.
class DownloadProgressWindow {
public:
    // `progressThread`: the record's progress-dialog thread, null when it
    // could not be started (its hand-over then says why).
    DownloadProgressWindow(DownloadRecord& record, std::shared_ptr<platform::WorkerThread> progressThread);
    ~DownloadProgressWindow() { Close(); }
    DownloadProgressWindow(const DownloadProgressWindow&) = delete;
    DownloadProgressWindow& operator=(const DownloadProgressWindow&) = delete;

    // Once the length is known, before the file is made: waits (bounded)
    // until the window is up and sets the bar's range to the length. False
    // with the code to fail with when no window will come (ERROR_TIMEOUT
    // when the wait ran out, or why it could not be shown); false when the
    // user has already closed it, the download then being cancelled.
    bool Start(ULONGLONG length, DWORD& code);
    // After each piece: the caption and the bar's position, while the window
    // is there. Only as often as it shows: the caption when its text
    // changes, the bar then, at the last byte, and otherwise at most every
    // kProgressRedrawMs. Reads come as often as the bytes do, and each
    // change is a message to the window's thread and a redraw.
    void Show(ULONGLONG received);
    // At the end, whatever the outcome: closes the window when it is up,
    // makes one that has not come up yet end at once, and waits (bounded)
    // for the progress thread to be gone. Once; later calls do nothing.
    void Close();

private:
    DownloadRecord& m_record;
    std::shared_ptr<platform::WorkerThread> m_progressThread;
    const bool m_shown;
    HWND m_dialog = nullptr;
    HWND m_bar = nullptr;
    ULONGLONG m_length = 0;
    int m_shift = 0;  // lengths above the bar's 32-bit range are scaled down
    platform::WString m_caption;  // as shown last
    ULONGLONG m_shownAt = 0;      // GetTickCount64 of the bar's last move
    bool m_closed = false;
};
