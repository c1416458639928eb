#include "gui/controls/WCheckBox.h"

#include <algorithm>

#include "gui/controls/CheckBoxFont.h"
#include "gui/metrics/MessageFont.h"
#include "gui/metrics/TextMetrics.h"

namespace corvane::gui {

void CWCheckBox::Create(HWND parent)
{
    const DWORD style = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | (m_visible ? WS_VISIBLE : 0);
    const RECT rect{m_position.x, m_position.y, m_position.x + m_size.cx, m_position.y + m_size.cy};
    if (!CreateControl(L"BUTTON", m_caption, style, rect, parent, kControlId))
        return;
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(SharedCheckBoxFont()), TRUE);
    SetSize(GetSizeHint());
}

void CWCheckBox::SetText(const platform::WString& caption)
{
    m_caption = caption;
    if (!Exists())
        return;
    Window::SetText(caption);
    CMFont font;
    const CSize base = GetCharSize(font.Get());
    const CSize text = MeasureText(font.Get(), m_caption);
    m_sizeHint = CSize(text.cx + HorizontalDialogUnits(12, base),
                       std::max<LONG>(text.cy, VerticalDialogUnits(10, base)));
    SetSize(m_sizeHint);
    if (m_pParent)
        m_pParent->Invalidate();
}

void CWCheckBox::SetPosition(const CPoint& position)
{
    if (position == m_position)
        return;
    m_position = position;
    if (Exists())
        MoveWindowTo(position);
}

void CWCheckBox::SetSize(const CSize& size)
{
    if (size == m_size)
        return;
    m_size = size;
    if (Exists())
        ResizeWindowTo(size);
}

void CWCheckBox::SetVisible(bool visible)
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
