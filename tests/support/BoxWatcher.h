// Watches the message boxes (dialog windows) that come up, records each one
// and ends it with its OK button, so that the call that showed it returns.
// A call that returns while the watcher saw no box showed none: a box is
// modal.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include "tests/support/InstallerFixtures.h"

namespace testenv {

class BoxWatcher {
public:
    struct Box {
        std::wstring caption;
        std::wstring text;
        HWND owner;
        DWORD threadId;
    };

    // Watches the windows of thread `threadId`; kAnyThread: the top-level
    // windows of every thread of this process (the library's workers).
    static constexpr DWORD kAnyThread = 0;
    explicit BoxWatcher(DWORD threadId = GetCurrentThreadId())
        : m_threadId(threadId), m_thread([this] { Watch(); }) {}
    ~BoxWatcher()
    {
        m_stop = true;
        m_thread.join();
    }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<Box> Boxes()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_boxes;
    }
    // The boxes seen so far whose text is `text`.
    size_t Count(const std::wstring& text)
    {
        size_t count = 0;
        for (const Box& box : Boxes())
            count += box.text == text ? 1 : 0;
        return count;
    }

private:
    void Watch()
    {
        while (!m_stop) {
            if (m_threadId == kAnyThread)
                EnumWindows(&BoxWatcher::VisitInProcess, reinterpret_cast<LPARAM>(this));
            else
                EnumThreadWindows(m_threadId, &BoxWatcher::Visit, reinterpret_cast<LPARAM>(this));
            Sleep(10);
        }
    }
    static BOOL CALLBACK VisitInProcess(HWND window, LPARAM self)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        return process == GetCurrentProcessId() ? Visit(window, self) : TRUE;
    }
    static BOOL CALLBACK Visit(HWND window, LPARAM self)
    {
        auto* watcher = reinterpret_cast<BoxWatcher*>(self);
        wchar_t className[64] = L"";
        GetClassNameW(window, className, 64);
        if (std::wstring(className) != L"#32770" || !IsWindowVisible(window) || watcher->m_ended.count(window))
            return TRUE;
        watcher->m_ended.insert(window);
        Box box{WindowCaption(window), MessageBoxText(window), GetWindow(window, GW_OWNER),
                GetWindowThreadProcessId(window, nullptr)};
        {
            std::lock_guard<std::mutex> hold(watcher->m_lock);
            watcher->m_boxes.push_back(box);
        }
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }

    DWORD m_threadId;
    std::atomic<bool> m_stop{false};
    std::set<HWND> m_ended;
    std::mutex m_lock;
    std::vector<Box> m_boxes;
    std::thread m_thread;
};

}  // namespace testenv
