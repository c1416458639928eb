#include "gui/controls/StaticText.h"

#include "gui/metrics/TextMetrics.h"
#include "platform/Gdi.h"
#include "platform/ModulePath.h"

namespace corvane::gui {

namespace {

const wchar_t kClassName[] = L"VantrelStaticText";

BOOL CALLBACK RegisterTextClass(PINIT_ONCE, PVOID, PVOID*)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // Repainted whole when resized: the ellipsis moves with the width.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;  // the control handles its messages itself
    windowClass.hInstance = platform::ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    // Already there when the module was loaded before at this address.
    return RegisterClassExW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool EnsureTextClass()
{
    static INIT_ONCE registered = INIT_ONCE_STATIC_INIT;
    return InitOnceExecuteOnce(&registered, RegisterTextClass, nullptr, nullptr) != FALSE;
}

}  // namespace

CStaticText::CStaticText()
    : m_bkColor(GetSysColor(COLOR_BTNFACE)), m_textColor(GetSysColor(COLOR_WINDOWTEXT))
{
}

bool CStaticText::Create(HWND parent)
{
    m_position = CPoint();
    if (!EnsureTextClass())
        return false;
    const DWORD style = WS_CHILD | (m_visible ? WS_VISIBLE : 0);
    return CreateControl(kClassName, L"CStaticText", style, RECT{0, 0, m_size.cx, m_size.cy}, parent, 0);
}

void CStaticText::SetText(const platform::WString& text)
{
    m_text = text;
    if (Exists())
        InvalidateRect(m_hwnd, nullptr, TRUE);
    FitToText();
}

void CStaticText::FitToText()
{
    const CSize extent = MeasureText(m_font.Get(), m_text);
    SetSize(extent);
    m_sizeHint = extent;
}

void CStaticText::SetPosition(const CPoint& position)
{
    if (Exists())
        MoveWindowTo(position);
    m_position = position;
}

void CStaticText::SetSize(const CSize& size)
{
    if (Exists())
        ResizeWindowTo(size);
    m_size = size;
}

void CStaticText::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    if (Exists())
        ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
    m_visible = visible;
}

bool CStaticText::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND:
        OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
        result = TRUE;
        return true;
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    default:
        return false;
    }
}

void CStaticText::OnEraseBkgnd(HDC dc) const
{
    RECT clip{};
    GetClipBox(dc, &clip);
    platform::Brush background(CreateSolidBrush(m_bkColor));
    if (background)
        FillRect(dc, &clip, background.Get());
}

void CStaticText::OnPaint() const
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hwnd, &paint);
    if (!dc)
        return;
    {
        platform::SelectedObject font(dc, m_font.Get());
        const COLORREF previousColour = SetTextColor(dc, m_textColor);
        SetBkMode(dc, TRANSPARENT);
        RECT client = ClientRect();
        DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &client, DT_END_ELLIPSIS);
        SetTextColor(dc, previousColour);
    }
    EndPaint(m_hwnd, &paint);
}

}  // namespace corvane::gui
