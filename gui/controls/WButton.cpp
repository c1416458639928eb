#include "gui/controls/WButton.h"

namespace corvane::gui {

void CWButton::Create(HWND parent, UINT id)
{
    const DWORD style = WS_CHILD | WS_TABSTOP | (m_visible ? WS_VISIBLE : 0) | (m_enabled ? 0 : WS_DISABLED);
    const RECT rect{m_position.x, m_position.y, m_position.x + m_size.cx, m_position.y + m_size.cy};
    if (CreateControl(L"BUTTON", m_caption, style, rect, parent, id))
        Send(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
}

void CWButton::SetText(const platform::WString& caption)
{
    m_caption = caption;
    Window::SetText(caption);
}

void CWButton::SetPosition(const CPoint& position)
{
    m_position = position;
    if (Exists())
        MoveWindowTo(position);
}

void CWButton::SetSize(const CSize& size)
{
    m_size = size;
    if (Exists())
        ResizeWindowTo(size);
}

void CWButton::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (Exists())
        ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
    if (m_pParent)
        m_pParent->Invalidate();
}

}  // namespace corvane::gui
