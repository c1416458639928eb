#include "gui/metrics/WindowSize.h"

CSize ResizeToClientSize(HWND window, SIZE client)
{
    RECT rect{0, 0, client.cx, client.cy};
    const bool exists = window && IsWindow(window);
    if (exists) {
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    const CSize size(rect.right - rect.left, rect.bottom - rect.top);
    if (exists) {
        SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
    }
    return size;
}
