// The download-progress dialog's layout at 96 and 144 DPI, in English,
// German and Russian: its client size, and the text, bar and button centred
// in it. A program keeps the DPI it started with, so each DPI is laid out by
// a child run of this program started after the prefix's LogPixels was set;
// the child checks its dialogs against the message font it measures itself
// (Wine's fonts are not Windows's) and leaves a picture of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <windows.h>
#include <commctrl.h>

#include "ScreenDpi.h"
#include "WindowImage.h"
#include "resources/resource_ids.h"
#include "tests/dialogs/ProgressDialogRun.h"

namespace {

using progresstest::ProgressDialogRun;

const char kLayoutArgument[] = "--lay-out-at";

struct LanguageCase {
    const char* name;
    const wchar_t* lang;  // null: no settings
    const wchar_t* text;
    const wchar_t* cancel;
};

const LanguageCase kLanguages[] = {
    {"English", nullptr, L"Downloading. Please wait...", L"Cancel"},
    {"German", L"1031", L"Downloade. Warten Sie bitte...", L"Abbrechen"},
    {"Russian", L"1049", L"Идёт загрузка файла", L"Отменить"},
};

// The message font's measures, taken here without the GUI kit.
struct Measured {
    SIZE base{};  // "A"
    SIZE text{};
    SIZE cancel{};
};

Measured Measure(const wchar_t* text, const wchar_t* cancel)
{
    Measured m;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, L"A", 1, &m.base);
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &m.text);
    GetTextExtentPoint32W(dc, cancel, static_cast<int>(wcslen(cancel)), &m.cancel);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return m;
}

RECT InClient(HWND dialog, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void ExpectAt(const RECT& rect, int x, int y, int width, int height)
{
    EXPECT_EQ(x, rect.left);
    EXPECT_EQ(y, rect.top);
    EXPECT_EQ(width, rect.right - rect.left);
    EXPECT_EQ(height, rect.bottom - rect.top);
}

// The child's test for one language at the screen's DPI, `dpi`.
void CheckLayout(int dpi, const LanguageCase& c)
{
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpi, dpiX);
    ASSERT_EQ(dpi, dpiY);
    const double scale = dpi / 96.0;

    const Measured m = Measure(c.text, c.cancel);
    const int mx = MulDiv(7, m.base.cx, 4);
    const int my = MulDiv(7, m.base.cy, 8);
    const int gap = my;
    const int h = MulDiv(12, m.base.cy, 8);
    const int minButton = MulDiv(50, m.base.cx, 4);
    const int pad = std::max(static_cast<int>(3 * m.base.cx / 2), static_cast<int>(scale * 10));
    const int padded = static_cast<int>(m.cancel.cx) + 2 * pad;
    const int bw = padded > minButton ? (padded + 9) / 10 * 10 : minButton;
    const int tw = static_cast<int>(m.text.cx);
    const int th = static_cast<int>(m.text.cy);
    const int cw = std::max(static_cast<int>(370.0 * scale), 2 * (mx + tw));
    const int ch = std::max(static_cast<int>(100.0 * scale), th + 2 * (h + gap + my));

    if (c.lang)
        g_settings.Set(&SettingsFields::lang, WString(c.lang));
    ProgressDialogRun run(c.lang ? &g_settings : nullptr);
    ASSERT_TRUE(run.Up());
    const HWND dialog = run.Dialog();

    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(cw, client.right);
    EXPECT_EQ(ch, client.bottom);
    EXPECT_GE(client.right, static_cast<int>(370 * scale));
    EXPECT_GE(client.bottom, static_cast<int>(100 * scale));

    ExpectAt(InClient(dialog, run.Item(IDC_PROGRESS_TEXT)), (cw - tw) / 2, my, tw, th);
    ExpectAt(InClient(dialog, run.Item(IDCANCEL)), (cw - bw) / 2, ch - h - my, bw, h);
    ExpectAt(InClient(dialog, run.Bar()), mx, (th + my) + (ch - 2 * h - 2 * my - th) / 2, cw - 2 * mx, h);

    // A picture of it as the download shows it, for people to look at.
    SendMessageW(run.Bar(), PBM_SETRANGE32, 0, 100);
    SendMessageW(run.Bar(), PBM_SETPOS, 42, 0);
    SetWindowTextW(dialog, L"42%");
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::wstring picture =
        L"progress-dialog-" + std::to_wstring(dpi) + L"dpi-" + std::wstring(c.name, c.name + strlen(c.name)) + L".bmp";
    testenv::SaveWindowImage(dialog, picture);

    SendMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(IDCANCEL, run.Result());
}

class LayoutTest : public ::testing::Test {
public:
    LayoutTest(int dpi, const LanguageCase& c) : m_dpi(dpi), m_case(c) {}
    void TestBody() override { CheckLayout(m_dpi, m_case); }

private:
    int m_dpi;
    const LanguageCase& m_case;
};

// The child's tests: one per language, all on the same dialog object.
void RegisterLayoutTests(int dpi)
{
    for (const LanguageCase& c : kLanguages) {
        testing::RegisterTest("ProgressDialogLayoutAtDpi", c.name, nullptr, nullptr, __FILE__, __LINE__,
                              [dpi, &c]() -> ::testing::Test* { return new LayoutTest(dpi, c); });
    }
}

}  // namespace

TEST(ProgressDialogLayout, FollowsTheMessageFontAndTheScreensDpi)
{
    testenv::ScopedLogPixels logPixels;
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        ASSERT_TRUE(logPixels.Set(static_cast<DWORD>(dpi)));
        std::string output;
        DWORD exitCode = 1;
        ASSERT_TRUE(testenv::RunThisProgram(L"--lay-out-at " + std::to_wstring(dpi), output, exitCode));
        EXPECT_EQ(0u, exitCode) << output;
        EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 3 tests.")) << output;
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 2 && std::strcmp(argv[1], kLayoutArgument) == 0) {
        RegisterLayoutTests(std::atoi(argv[2]));
        testing::GTEST_FLAG(filter) = "ProgressDialogLayoutAtDpi.*";
    }
    return RUN_ALL_TESTS();
}
