// Which update dialog is up, for the threads that must reach it from
// outside: the one that shows it claims the record before it creates the
// dialog and clears it after the dialog's object is gone; the dialog
// publishes its window while the window exists. The stop routine ends the
// dialog by that window handle, never through the object (which its own
// thread may be deleting at that moment) and never by a search for a title.
#pragma once

#include <atomic>
#include <windows.h>

template <typename DialogClass>
class RunningDialog {
public:
    // Constant-initialised: the record is empty at load.
    constexpr RunningDialog() = default;
    RunningDialog(const RunningDialog&) = delete;
    RunningDialog& operator=(const RunningDialog&) = delete;

    // Names `dialog` as the one up; false, with nothing changed, while
    // another one is named.
    bool Claim(DialogClass* dialog)
    {
        DialogClass* none = nullptr;
        return m_dialog.compare_exchange_strong(none, dialog);
    }
    // Forgets `dialog` (and its window) when it is the one named.
    void Clear(DialogClass* dialog)
    {
        if (m_dialog.compare_exchange_strong(dialog, nullptr))
            m_window = nullptr;
    }
    // The dialog named, for its own thread; other threads use Window.
    DialogClass* Get() const { return m_dialog; }

    // Set by the dialog when its window is created, cleared when it is
    // destroyed.
    void Publish(HWND window) { m_window = window; }
    void Withdraw(HWND window)
    {
        m_window.compare_exchange_strong(window, nullptr);
    }
    // The window of the dialog that is up; null while none is.
    HWND Window() const { return m_window; }

private:
    std::atomic<DialogClass*> m_dialog{nullptr};
    std::atomic<HWND> m_window{nullptr};
};
