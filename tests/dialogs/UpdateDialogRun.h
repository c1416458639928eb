// An update dialog shown as a check thread shows it: on a thread of its own,
// found through the window it publishes, driven from the test's thread, and
// able to run code of the test's on the dialog's own thread (inside its
// modal loop, through a message hook), as the browser's events would.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <windows.h>

#include "platform/WorkerThread.h"

namespace dialogtest {

const DWORD kBound = 10000;  // the longest any step may take
const UINT kRunOnDialogThread = WM_APP + 0x51;

// Waits up to `milliseconds` for `handle` while handling what comes to this
// thread's windows (an owner window on this thread must answer its
// dialog); true when it was signalled.
inline bool PumpingWait(HANDLE handle, DWORD milliseconds)
{
    const ULONGLONG limit = GetTickCount64() + milliseconds;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= limit ? 0 : static_cast<DWORD>(limit - now);
        const DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Runs posted pieces of code on one thread, from inside whatever message
// loop that thread runs.
class ThreadHook {
public:
    explicit ThreadHook(DWORD thread)
        : m_done(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_hook(SetWindowsHookExW(WH_GETMESSAGE, &ThreadHook::Proc, nullptr, thread))
    {
        Current() = this;
    }
    ~ThreadHook()
    {
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        Current() = nullptr;
        CloseHandle(m_done);
    }
    ThreadHook(const ThreadHook&) = delete;
    ThreadHook& operator=(const ThreadHook&) = delete;

    bool Hooked() const { return m_hook != nullptr; }

    // Runs `body` on the thread of `window` and waits until it has run;
    // false when it did not run within the bound.
    bool Run(HWND window, std::function<void()> body)
    {
        Post(window, std::move(body));
        return PumpingWait(m_done, kBound);
    }
    // Starts `body` on the thread of `window` without waiting.
    void Post(HWND window, std::function<void()> body)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_body = std::move(body);
        }
        PostMessageW(window, kRunOnDialogThread, 0, 0);
    }

private:
    static ThreadHook*& Current()
    {
        static ThreadHook* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        auto* message = reinterpret_cast<MSG*>(lParam);
        ThreadHook* self = Current();
        if (code == HC_ACTION && wParam == PM_REMOVE && self && message->message == kRunOnDialogThread) {
            std::function<void()> body;
            {
                std::lock_guard<std::mutex> hold(self->m_lock);
                body = std::move(self->m_body);
            }
            message->message = WM_NULL;
            if (body)
                body();
            SetEvent(self->m_done);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    std::mutex m_lock;
    std::function<void()> m_body;
    HANDLE m_done;
    HHOOK m_hook;
};

// Shows a dialog through `show` (which returns its result) on a thread of
// its own; `window` gives the dialog's published window.
class DialogRun {
public:
    DialogRun(std::function<int()> show, std::function<HWND()> window) : m_window(std::move(window))
    {
        m_thread = platform::WorkerThread::Start([show = std::move(show), result = m_result]() -> DWORD {
            *result = show();
            return 0;
        });
        const ULONGLONG limit = GetTickCount64() + kBound;
        while (m_thread && GetTickCount64() < limit && !m_thread->Wait(0)) {
            HWND up = m_window();
            if (up && IsWindowVisible(up)) {
                m_dialog = up;
                break;
            }
            PumpingWait(m_thread->Handle(), 10);
        }
        if (m_dialog)
            m_hook = std::make_unique<ThreadHook>(GetWindowThreadProcessId(m_dialog, nullptr));
    }
    ~DialogRun()
    {
        // A failed test may leave the dialog up: end it, so that the next
        // test can show one again.
        if (m_thread && !m_thread->Wait(0) && IsWindow(m_dialog))
            PostMessageW(m_dialog, WM_CLOSE, 0, 0);
        if (m_thread)
            PumpingWait(m_thread->Handle(), kBound);
        m_hook.reset();
    }
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;

    bool Up() const { return m_dialog != nullptr && m_hook && m_hook->Hooked(); }
    HWND Dialog() const { return m_dialog; }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    DWORD ThreadId() const { return m_thread ? m_thread->Id() : 0; }

    // Code on the dialog's thread, inside its modal loop.
    bool OnDialogThread(std::function<void()> body) { return m_hook && m_hook->Run(m_dialog, std::move(body)); }
    void PostToDialogThread(std::function<void()> body)
    {
        if (m_hook)
            m_hook->Post(m_dialog, std::move(body));
    }

    // True when the dialog's run ended within the bound; then its result.
    bool WaitEnded() const { return m_thread && PumpingWait(m_thread->Handle(), kBound); }
    int Result() const { return *m_result; }

private:
    std::function<HWND()> m_window;
    std::shared_ptr<int> m_result = std::make_shared<int>(-100);
    std::shared_ptr<platform::WorkerThread> m_thread;
    HWND m_dialog = nullptr;
    std::unique_ptr<ThreadHook> m_hook;
};

// Presses a key in the dialog as the keyboard would reach it: posted to the
// window that has the focus on the dialog's thread (the dialog manager
// handles it in the modal loop).
inline void PressKey(DialogRun& run, WPARAM key)
{
    run.OnDialogThread([&] {
        HWND focus = GetFocus();
        HWND target = focus ? focus : run.Dialog();
        PostMessageW(target, WM_KEYDOWN, key, 1);
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    });
}

// Clicks the close box.
inline void CloseBox(HWND dialog)
{
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace dialogtest
