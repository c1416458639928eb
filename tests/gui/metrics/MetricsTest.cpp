// The message font, text measures, button widths and window sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gui/metrics/DpiScale.h"
#include "gui/metrics/MessageFont.h"
#include "gui/metrics/TextMetrics.h"
#include "gui/metrics/WindowSize.h"

namespace {

LOGFONTW FontOf(HGDIOBJ font)
{
    LOGFONTW logFont{};
    EXPECT_NE(0, GetObjectW(font, sizeof(logFont), &logFont));
    return logFont;
}

BOOL RefuseMetrics(UINT, NONCLIENTMETRICSW*)
{
    return FALSE;
}

UINT g_askedSize = 0;
bool g_askedZeroed = false;
BOOL RecordMetricsQuery(UINT size, NONCLIENTMETRICSW* metrics)
{
    g_askedSize = size;
    const auto* bytes = reinterpret_cast<const unsigned char*>(metrics);
    g_askedZeroed = metrics->cbSize == size;
    for (size_t at = sizeof(metrics->cbSize); at < sizeof(*metrics); ++at)
        g_askedZeroed = g_askedZeroed && bytes[at] == 0;
    return QuerySystemNonClientMetrics(size, metrics);
}

}  // namespace

TEST(MessageFont, IsTheSystemsMessageFont)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    corvane::gui::CSysFont font;
    ASSERT_TRUE(font);
    const LOGFONTW made = FontOf(font.Get());
    EXPECT_EQ(metrics.lfMessageFont.lfHeight, made.lfHeight);
    EXPECT_STREQ(metrics.lfMessageFont.lfFaceName, made.lfFaceName);
    // Wine reports a system of NT 6.0 or later: the 504-byte query, asked
    // with an otherwise zeroed structure.
    platform::Font recorded;
    CreateMessageFont(recorded, RecordMetricsQuery);
    EXPECT_EQ(1, g_isVistaOrLater.load());
    EXPECT_EQ(504u, g_askedSize);
    EXPECT_TRUE(g_askedZeroed);
    // Before NT 6.0 the structure is asked for without its last field.
    g_isVistaOrLater = 0;
    g_askedSize = 0;
    CreateMessageFont(recorded, RecordMetricsQuery);
    g_isVistaOrLater = 1;
    EXPECT_EQ(500u, g_askedSize);
    EXPECT_TRUE(g_askedZeroed);
    EXPECT_TRUE(recorded);
}

TEST(MessageFont, FallsBackToTheDefaultGuiFontWhenTheQueryFails)
{
    platform::Font font;
    CreateMessageFont(font, RefuseMetrics);
    ASSERT_TRUE(font);
    // A font of its own (deleting it must not touch the stock object).
    EXPECT_NE(GetStockObject(DEFAULT_GUI_FONT), font.Get());
    const LOGFONTW made = FontOf(font.Get());
    const LOGFONTW stock = FontOf(GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(stock.lfHeight, made.lfHeight);
    EXPECT_STREQ(stock.lfFaceName, made.lfFaceName);
}

TEST(TextMeasures, BaseUnitsAreTheExtentOfA)
{
    corvane::gui::CMFont font;
    const CSize base = GetCharSize(font.Get());
    EXPECT_GT(base.cx, 0);
    EXPECT_GT(base.cy, 0);
    EXPECT_EQ(base, MeasureText(font.Get(), L"A"));
    // A longer text in the same font is as high and wider.
    const CSize longer = MeasureText(font.Get(), L"AAAA");
    EXPECT_EQ(base.cy, longer.cy);
    EXPECT_GT(longer.cx, base.cx);
    EXPECT_EQ(12, HorizontalDialogUnits(12, CSize(4, 8)));
    EXPECT_EQ(MulDiv(12, base.cx, 4), HorizontalDialogUnits(12, base));
    EXPECT_EQ(MulDiv(10, base.cy, 8), VerticalDialogUnits(10, base));
}

TEST(ButtonWidth, FollowsTheRuleForARowOfButtons)
{
    struct Case {
        const char* name;
        int widest, charWidth;
        double scaleX;
        int minWidth, expected;
    };
    const Case cases[] = {
        {"a multiple of ten stays", 90, 7, 1.0, 75, 110},
        {"rounds up to tens", 91, 7, 1.0, 75, 120},
        {"the minimum is not rounded", 50, 7, 1.0, 75, 75},
        {"the minimum wins when equal", 55, 7, 1.0, 75, 75},
        {"the font term wins", 87, 8, 1.0, 0, 120},          // pad 12: 111 (10 would give 107)
        {"the scale term wins", 85, 8, 1.5, 0, 120},         // pad 15: 115 (12 would give 109)
        {"the scale term truncates", 82, 8, 1.49, 0, 110},   // pad 14: 110 (15 would give 112)
        {"the font term truncates", 4, 9, 1.0, 0, 30},       // pad 13: 30 (14 would give 32)
        {"no captions", 0, 8, 1.0, 0, 30},                   // pad 12: 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ButtonWidthFor(c.widest, c.charWidth, c.scaleX, c.minWidth));
    }
}

TEST(ButtonWidth, MeasuresTheCaptionsInTheMessageFont)
{
    ASSERT_FALSE(g_dpiScale.IsInitialized());  // scale 1.0: the font term decides at 96 DPI
    corvane::gui::CMFont font;
    const int a = GetCharSize(font.Get()).cx;
    const int pad = std::max(3 * a / 2, 10);
    const auto roundedUp = [](int w) { return (w + 9) / 10 * 10; };
    // The empty list: only the padding.
    EXPECT_EQ(roundedUp(2 * pad), CalcButtonWidth({}, 0));
    const int wide = MeasureText(font.Get(), L"Remind me later").cx;
    EXPECT_GT(wide, MeasureText(font.Get(), L"Skip").cx);
    EXPECT_EQ(roundedUp(wide + 2 * pad), CalcButtonWidth({L"Skip", L"Remind me later"}, 0));
    EXPECT_EQ(1000, CalcButtonWidth({L"Skip", L"Remind me later"}, 1000));
}

TEST(WindowSize, GivesTheWantedClientArea)
{
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"STATIC", L"Size", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  40, 50, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    const CSize size = ResizeToClientSize(window, SIZE{300, 120});
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(300, client.right);
    EXPECT_EQ(120, client.bottom);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(40, outer.left);  // not moved
    EXPECT_EQ(50, outer.top);
    EXPECT_EQ(size, CSize(outer.right - outer.left, outer.bottom - outer.top));
    EXPECT_GT(size.cy, 120);  // the caption is added
    DestroyWindow(window);

    // Without a window: the client size itself.
    EXPECT_EQ(CSize(300, 120), ResizeToClientSize(nullptr, SIZE{300, 120}));
}
