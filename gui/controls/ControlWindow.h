// The window side of the kit's controls: a child window the control creates
// and follows to its end. When the window is destroyed (with its parent, or
// by the control) the control lets go of its handle, so it can create a new
// window later and never acts on a handle the system has since given to
// another window. A control destroyed while its window lives destroys the
// window; a control with a font of its own does so first thing in its
// destructor, so that no window is left with the control's deleted font.
#pragma once

#include <windows.h>

#include "gui/Geometry.h"
#include "platform/WideString.h"
#include "platform/window/Window.h"

namespace corvane::gui {

class ControlWindow : public platform::Window {
public:
    ~ControlWindow() override;

protected:
    ControlWindow() = default;

    // Creates the window and follows it; false when it was not created.
    bool CreateControl(const wchar_t* className, const platform::WString& text, DWORD style, const RECT& rect,
                       HWND parent, UINT id);
    // A message for the control itself, before the window's own procedure:
    // true when handled, with `result` set. Runs inside the window
    // procedure: it must not throw (a throw counts as not handled).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Destroys the window when there is one; the handle is let go of as the
    // window ends.
    void DestroyControl();

    // Moves or resizes the window, keeping its z-order.
    void MoveWindowTo(const CPoint& position) const;
    void ResizeWindowTo(const CSize& size) const;

private:
    static LRESULT CALLBACK FollowingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_windowProc = nullptr;  // the window's own procedure
};

}  // namespace corvane::gui
