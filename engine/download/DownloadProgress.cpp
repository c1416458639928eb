#include "engine/download/DownloadProgress.h"

#include <climits>
#include <windows.h>
#include <commctrl.h>

#include "platform/MessageWait.h"
#include "dialogs/DownloadProgressDialog.h"
#include "engine/download/DownloadState.h"

using platform::WString;

int DownloadPercent(ULONGLONG received, ULONGLONG length)
{
    if (length == 0)
        return 100;
    if (length < 1024)
        return static_cast<int>(received * 100 / length);
    return static_cast<int>((received / 1024) * 100 / (length / 1024));
}

WString DownloadCaption(ULONGLONG received, ULONGLONG length)
{
    return platform::FormatW(L"%d%%", DownloadPercent(received, length));
}

namespace {

// Tells the hand-over on every way out of the progress thread, an exception
// included, that no window will come, unless one came.
class NeverUnlessUp {
public:
    explicit NeverUnlessUp(ProgressHandOver& handOver) : m_handOver(handOver) {}
    ~NeverUnlessUp() { m_handOver.SetNever(m_code); }
    NeverUnlessUp(const NeverUnlessUp&) = delete;
    NeverUnlessUp& operator=(const NeverUnlessUp&) = delete;

    void SetCode(DWORD code) { m_code = code; }

private:
    ProgressHandOver& m_handOver;
    DWORD m_code = ERROR_CAN_NOT_COMPLETE;
};

}  // namespace

DWORD DownloadProgressThreadProc(DownloadRecord& record)
{
    ProgressHandOver& handOver = record.Progress();
    NeverUnlessUp never(handOver);
    platform::BusyScope showing(g_progressDialogMutex);
    if (!showing.Held()) {
        never.SetCode(ERROR_BUSY);  // the one dialog is up for someone else
        return 0;
    }
    record.params.pProgressDlg->Run(handOver);
    // However it ended, a dialog that was up ends the transfer with it.
    if (handOver.Wait(0).state == ProgressHandOver::State::Up)
        record.Cancel();
    return 0;
}

DownloadProgressWindow::DownloadProgressWindow(DownloadRecord& record,
                                               std::shared_ptr<platform::WorkerThread> progressThread)
    : m_record(record), m_progressThread(std::move(progressThread)), m_shown(record.params.showProgress)
{
}

bool DownloadProgressWindow::Start(ULONGLONG length, DWORD& code)
{
    if (!m_shown)
        return true;
    ProgressHandOver& handOver = m_record.Progress();
    ProgressHandOver::Outcome outcome = handOver.Wait(ProgressHandOver::kWait);
    if (outcome.state == ProgressHandOver::State::Pending)
        outcome = handOver.GiveUp(ERROR_TIMEOUT);  // unless it came up just now
    if (outcome.state == ProgressHandOver::State::Never) {
        code = outcome.code;
        return false;
    }
    if (!IsWindow(outcome.dialog)) {
        // Closed by the user before the first byte: a cancel, not a failure.
        m_record.Cancel();
        code = ERROR_CANCELLED;
        return false;
    }
    m_dialog = outcome.dialog;
    m_bar = outcome.progressBar;
    m_length = length;
    while ((length >> m_shift) > static_cast<ULONGLONG>(INT_MAX))
        ++m_shift;
    SendMessageW(m_bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(length >> m_shift));
    return true;
}

void DownloadProgressWindow::Show(ULONGLONG received)
{
    if (!m_dialog || !IsWindow(m_dialog))
        return;
    const WString caption = DownloadCaption(received, m_length);
    const ULONGLONG now = GetTickCount64();
    const bool changed = caption != m_caption;
    if (!changed && received < m_length && now - m_shownAt < kProgressRedrawMs)
        return;
    if (changed) {
        SetWindowTextW(m_dialog, caption.c_str());
        m_caption = caption;
    }
    SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(received >> m_shift), 0);
    m_shownAt = now;
}

void DownloadProgressWindow::Close()
{
    if (!m_shown || m_closed)
        return;
    m_closed = true;
    CloseProgressWindow(m_record, m_progressThread, kProgressThreadEndWait);
}

void CloseProgressWindow(DownloadRecord& record, const std::shared_ptr<platform::WorkerThread>& progressThread,
                         DWORD milliseconds)
{
    if (!record.params.showProgress)
        return;
    // A dialog that is up is closed as Cancel would close it (its thread
    // then finds the download ended or cancelled, so the outcome stays).
    // One bound for the close and the wait together.
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    const ProgressHandOver::Outcome outcome = record.Progress().GiveUp(ERROR_CANCELLED);
    if (outcome.state == ProgressHandOver::State::Up && IsWindow(outcome.dialog)) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(outcome.dialog, WM_CLOSE, 0, 0, SMTO_NORMAL, milliseconds, &answer);
    }
    const ULONGLONG now = GetTickCount64();
    if (progressThread && now < deadline)
        platform::WaitLettingSentMessagesThrough(progressThread->Handle(), static_cast<DWORD>(deadline - now));
}
