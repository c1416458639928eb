/*
 * Passes layout geometry through to a real window. Each method first checks that the window
 * exists; without one the setters do nothing and the getters report zeros or hidden, so such an
 * item is skipped when a layout shares and places.
 */
#include "gui/layout/LayoutItemAdapter.h"

namespace {

const UINT kKeepOrder = SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOOWNERZORDER;

}  // namespace

void CLayoutItemAdapter::SetPosition(const CPoint& position)
{
    if (WindowExists())
        SetWindowPos(m_pWnd->Handle(), nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | kKeepOrder);
}

CPoint CLayoutItemAdapter::GetPosition()
{
    if (!WindowExists())
        return CPoint();
    RECT rect = m_pWnd->WindowRect();
    POINT corner{rect.left, rect.top};
    // Screen coordinates become the parent's client coordinates, the system SetPosition writes in.
    MapWindowPoints(nullptr, GetParent(m_pWnd->Handle()), &corner, 1);
    return corner;
}

void CLayoutItemAdapter::SetSize(const CSize& size)
{
    if (WindowExists())
        SetWindowPos(m_pWnd->Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | kKeepOrder);
}

CSize CLayoutItemAdapter::GetSize()
{
    if (!WindowExists())
        return CSize();
    const RECT rect = m_pWnd->WindowRect();
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

void CLayoutItemAdapter::SetVisible(bool visible)
{
    if (WindowExists())
        ShowWindow(m_pWnd->Handle(), visible ? SW_SHOW : SW_HIDE);
}

bool CLayoutItemAdapter::IsVisible()
{
    // Tests the window's own style bit, so controls of a parent not yet shown still take part in
    // the layout.
    return WindowExists() && (m_pWnd->Style() & WS_VISIBLE) != 0;
}
