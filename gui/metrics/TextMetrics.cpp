/*
 * Measures text in a given font and derives a common button width from the widest caption. The
 * horizontal scale comes from g_dpiScale, which must be initialized beforehand or it still reads
 * 1.0.
 */
#include "gui/metrics/TextMetrics.h"

#include <algorithm>

#include "gui/metrics/DpiScale.h"
#include "gui/metrics/MessageFont.h"
#include "platform/Gdi.h"

CSize MeasureText(HFONT font, const platform::WString& text)
{
    platform::DisplayDC dc;
    if (!dc)
        return CSize();
    platform::SelectedObject selected(dc.Get(), font);
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent))
        return CSize();
    return extent;
}

CSize GetCharSize(HFONT font)
{
    return MeasureText(font, L"A");
}

int ButtonWidthFor(int widestCaption, int charWidth, double scaleX, int minWidth)
{
    const int pad = std::max(3 * charWidth / 2, static_cast<int>(scaleX * 10));
    const int width = widestCaption + 2 * pad;
    // The minimum is returned as it is, not rounded to tens.
    if (width <= minWidth)
        return minWidth;
    // Rounds up to the next ten: a caption of 63 with padding of 10 a side gives 83, hence 92 / 10
    // * 10 = 90.
    return (width + 9) / 10 * 10;
}

int CalcButtonWidth(const std::vector<platform::WString>& captions, int minWidth)
{
    corvane::gui::CMFont font;
    int widest = 0;
    for (const platform::WString& caption : captions)
        widest = std::max(widest, static_cast<int>(MeasureText(font.Get(), caption).cx));
    return ButtonWidthFor(widest, GetCharSize(font.Get()).cx, g_dpiScale.ScaleX(), minWidth);
}
