#include "gui/controls/ControlWindow.h"

#include "platform/ExportBarrier.h"
#include "platform/ModulePath.h"

namespace corvane::gui {

namespace {

const UINT kKeepOrder = SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOOWNERZORDER;

}  // namespace

ControlWindow::~ControlWindow()
{
    DestroyControl();
}

void ControlWindow::DestroyControl()
{
    if (Exists())
        DestroyWindow(m_hwnd);
}

bool ControlWindow::CreateControl(const wchar_t* className, const platform::WString& text, DWORD style,
                                  const RECT& rect, HWND parent, UINT id)
{
    if (Exists())
        return false;
    HWND window = CreateWindowExW(0, className, text.c_str(), style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), platform::ThisModule(),
                                  nullptr);
    if (!window)
        return false;
    Attach(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_windowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FollowingProc)));
    return true;
}

bool ControlWindow::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

void ControlWindow::MoveWindowTo(const CPoint& position) const
{
    SetWindowPos(m_hwnd, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | kKeepOrder);
}

void ControlWindow::ResizeWindowTo(const CSize& size) const
{
    SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | kKeepOrder);
}

LRESULT CALLBACK ControlWindow::FollowingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->m_windowProc)
        return DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC windowProc = self->m_windowProc;
    if (message == WM_NCDESTROY) {
        // The window's last message: hand it back to its own procedure and
        // let go of it.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_windowProc = nullptr;
        self->Detach();
        return CallWindowProcW(windowProc, window, message, wParam, lParam);
    }
    LRESULT result = 0;
    const bool handled =
        platform::Guarded(false, [&] { return self->OnMessage(message, wParam, lParam, result); });
    return handled ? result : CallWindowProcW(windowProc, window, message, wParam, lParam);
}

}  // namespace corvane::gui
