// The module's download-progress dialog shown as the download shows it: on a
// thread of its own, found through a hand-over of the run's own, driven and ended from the
// test's thread.
#pragma once

#include <memory>
#include <windows.h>

#include "dialogs/DownloadProgressDialog.h"
#include "engine/settings/LibSettings.h"
#include "platform/WorkerThread.h"

namespace progresstest {

const DWORD kBound = 10000;  // the longest any step may take

class ProgressDialogRun {
public:
    // Shows g_downloadProgressDlg with these settings (null: none).
    explicit ProgressDialogRun(CLibSettings* settings)
    {
        g_downloadProgressDlg.SetSettings(settings);
        m_thread = platform::WorkerThread::Start([result = m_result, handOver = m_handOver]() -> DWORD {
            *result = g_downloadProgressDlg.Run(*handOver);
            return 0;
        });
        m_up = m_handOver->Wait(kBound);
    }
    ~ProgressDialogRun()
    {
        // A failed test may leave the dialog up: end it, so the next test
        // can show the object again.
        if (m_thread && !m_thread->Wait(0) && IsWindow(Dialog()))
            SendMessageW(Dialog(), WM_CLOSE, 0, 0);
        if (m_thread)
            m_thread->Wait(kBound);
    }
    ProgressDialogRun(const ProgressDialogRun&) = delete;
    ProgressDialogRun& operator=(const ProgressDialogRun&) = delete;

    bool Up() const { return m_thread && m_up.state == ProgressHandOver::State::Up; }
    HWND Dialog() const { return m_up.dialog; }
    HWND Bar() const { return m_up.progressBar; }
    HWND Item(int id) const { return GetDlgItem(Dialog(), id); }

    // True when the dialog's run ended (within the bound); then its result.
    bool WaitEnded() const { return m_thread && m_thread->Wait(kBound); }
    INT_PTR Result() const { return *m_result; }
    ProgressHandOver& HandOver() const { return *m_handOver; }

private:
    std::shared_ptr<INT_PTR> m_result = std::make_shared<INT_PTR>(-2);
    std::shared_ptr<ProgressHandOver> m_handOver = std::make_shared<ProgressHandOver>();
    std::shared_ptr<platform::WorkerThread> m_thread;
    ProgressHandOver::Outcome m_up;
};

}  // namespace progresstest
