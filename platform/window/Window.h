// A window handle held by an object: the stand-in for a class library's
// window class. The object does not own the window unless it created it;
// Attach and Detach move a handle in and out without touching the window.
#pragma once

#include <utility>
#include <windows.h>

#include "platform/WideString.h"

namespace platform {

class Window {
public:
    Window() = default;
    explicit Window(HWND handle) : m_hwnd(handle) {}
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return m_hwnd; }
    // True while a window is attached and the system still knows it.
    bool Exists() const { return m_hwnd && IsWindow(m_hwnd); }

    // Attaches `handle` (the previous one is detached, not destroyed).
    void Attach(HWND handle) { m_hwnd = handle; }
    // Gives the handle back and holds none; the window stays as it is.
    HWND Detach() { return std::exchange(m_hwnd, nullptr); }

    WString Text() const
    {
        if (!m_hwnd)
            return WString();
        int length = GetWindowTextLengthW(m_hwnd);
        WString text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        int copied = GetWindowTextW(m_hwnd, &text[0], static_cast<int>(text.size()));
        text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        return text;
    }
    void SetText(const WString& text) const
    {
        if (m_hwnd)
            SetWindowTextW(m_hwnd, text.c_str());
    }

    LONG_PTR Style() const { return m_hwnd ? GetWindowLongPtrW(m_hwnd, GWL_STYLE) : 0; }
    RECT WindowRect() const
    {
        RECT rect{};
        if (m_hwnd)
            GetWindowRect(m_hwnd, &rect);
        return rect;
    }
    RECT ClientRect() const
    {
        RECT rect{};
        if (m_hwnd)
            GetClientRect(m_hwnd, &rect);
        return rect;
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return SendMessageW(m_hwnd, message, wParam, lParam);
    }
    BOOL Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return PostMessageW(m_hwnd, message, wParam, lParam);
    }

protected:
    HWND m_hwnd = nullptr;
};

}  // namespace platform
