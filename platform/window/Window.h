// A window handle held by an object: the stand-in for a class library's
// window class. The object does not own the window unless it created it;
// Attach and Detach move a handle in and out without touching the window.
// Every operation on an object that holds no window does nothing (and reads
// give zero or empty values), so members of a dialog that is not shown can
// be used without checks.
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

    // Creates a window of a registered class (a child when `parent` is set
    // and `style` has WS_CHILD; `id` is then its control id) and attaches it.
    // False, with nothing attached, when the system refuses; an object that
    // already holds a window keeps it and gives false.
    bool Create(const wchar_t* className, const WString& text, DWORD style, const RECT& rect, HWND parent,
                UINT id = 0, DWORD exStyle = 0)
    {
        if (m_hwnd)
            return false;
        const bool child = (style & WS_CHILD) != 0;
        m_hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 child ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        return m_hwnd != nullptr;
    }
    // Destroys the attached window (on the thread that created it) and holds
    // none afterwards.
    void Destroy()
    {
        if (HWND handle = Detach())
            DestroyWindow(handle);
    }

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
    // The window's rectangle in its parent's client coordinates (screen
    // coordinates for a top-level window).
    RECT RectInParent() const
    {
        RECT rect = WindowRect();
        HWND parent = m_hwnd ? GetAncestor(m_hwnd, GA_PARENT) : nullptr;
        if (parent && parent != GetDesktopWindow())
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // Position and size, each without touching the other or the Z order.
    void Move(int x, int y) const
    {
        if (m_hwnd)
            SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Resize(int width, int height) const
    {
        if (m_hwnd)
            SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetBounds(int x, int y, int width, int height) const
    {
        if (m_hwnd)
            SetWindowPos(m_hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    bool Visible() const { return m_hwnd && IsWindowVisible(m_hwnd); }
    void Show(bool visible) const
    {
        if (m_hwnd)
            ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
    }
    bool Enabled() const { return m_hwnd && IsWindowEnabled(m_hwnd); }
    void Enable(bool enabled) const
    {
        if (m_hwnd)
            EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
    }

    // The font the window draws its text with (WM_SETFONT: the window does
    // not own it, the caller keeps it alive while the window uses it).
    void SetFont(HFONT font, bool redraw = true) const { Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HFONT Font() const { return reinterpret_cast<HFONT>(Send(WM_GETFONT)); }

    // The child with control id `id`; null when there is none.
    HWND Item(int id) const { return m_hwnd ? GetDlgItem(m_hwnd, id) : nullptr; }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return m_hwnd ? SendMessageW(m_hwnd, message, wParam, lParam) : 0;
    }
    BOOL Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return m_hwnd ? PostMessageW(m_hwnd, message, wParam, lParam) : FALSE;
    }

protected:
    HWND m_hwnd = nullptr;
};

}  // namespace platform
