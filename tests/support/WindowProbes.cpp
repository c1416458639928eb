#include "WindowProbes.h"

#include <vector>

namespace testenv {

std::wstring TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return std::wstring();
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    return std::wstring(text.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

RECT InClient(HWND parent, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTW SystemMessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return metrics.lfMessageFont;
}

SIZE MessageFontExtent(const wchar_t* text)
{
    const LOGFONTW description = SystemMessageFont();
    HFONT font = CreateFontIndirectW(&description);
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return extent;
}

namespace {

struct DialogCount {
    bool visibleOnly;
    int count;
};

BOOL CALLBACK CountProcessDialog(HWND window, LPARAM param)
{
    auto* counted = reinterpret_cast<DialogCount*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (process == GetCurrentProcessId() && lstrcmpW(name, L"#32770") == 0 &&
        (!counted->visibleOnly || IsWindowVisible(window)))
        ++counted->count;
    return TRUE;
}

}  // namespace

int ProcessDialogs(bool visibleOnly)
{
    DialogCount counted{visibleOnly, 0};
    EnumWindows(CountProcessDialog, reinterpret_cast<LPARAM>(&counted));
    return counted.count;
}

}  // namespace testenv
