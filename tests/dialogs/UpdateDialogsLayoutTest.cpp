// The new-version dialog's geometry at 96 and 144 DPI, derived from the
// message font that the prefix measures at that DPI (never from example
// numbers): its first size, its minimum tracking size, where every control
// sits, where extra space goes, and how it fits a screen smaller than its
// floor. Each DPI runs in a child process started after LogPixels was set
// (a program keeps the DPI it started with). The children also leave
// pictures of both update dialogs in the working folder, for people to look
// at (scripts/screenshots.sh turns them into the README's pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

#include "ScreenDpi.h"
#include "WindowImage.h"
#include "dialogs/NewVersionDialog.h"
#include "dialogs/SilentUpdateDialog.h"
#include "dialogs/UpdateDialogStop.h"
#include "engine/settings/LibSettings.h"
#include "gui/images/PngElastic.h"
#include "gui/metrics/DpiScale.h"
#include "gui/metrics/MessageFont.h"
#include "gui/metrics/TextMetrics.h"
#include "resources/resource_ids.h"
#include "tests/dialogs/UpdateDialogRun.h"
#include "tests/support/SettingsFixture.h"

using dialogtest::DialogRun;

namespace {

const wchar_t kDpiVariable[] = L"VT_LAYOUT_DPI";
const wchar_t kHeadline[] = L"New version 2.5 of Vantrel Writer is available.";
const wchar_t kQuestion[] = L"You are currently using version 2.4.1. Would you like to update the software now?";
const wchar_t kCheckBox[] = L"Automatically download updates in the future";

// The DPI this child was started for; 0 in the parent.
int ChildDpi()
{
    wchar_t value[16] = {};
    return GetEnvironmentVariableW(kDpiVariable, value, 16) ? _wtoi(value) : 0;
}

class NewVersionRun : public DialogRun {
public:
    NewVersionRun()
        : DialogRun([] { return RunNewVersionDialog(L"about:blank"); }, [] { return g_pNewVersionDlg.Window(); })
    {
    }
};

RECT InClient(HWND dialog, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE ClientSize(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return SIZE{rect.right, rect.bottom};
}

SIZE WindowSize(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// What the dialog must look like, from the measured font and the scale.
struct Expected {
    int h4, h7, v4, v7;
    int strip;
    SIZE headline, question, check, button, browser, client;

    Expected()
    {
        g_dpiScale.EnsureInitialized();
        const double sx = g_dpiScale.ScaleX();
        const double sy = g_dpiScale.ScaleY();
        corvane::gui::CSysFont font;
        const CSize base = GetCharSize(font.Get());
        h4 = MulDiv(4, base.cx, 4);
        h7 = MulDiv(7, base.cx, 4);
        v4 = MulDiv(4, base.cy, 8);
        v7 = MulDiv(7, base.cy, 8);
        const auto picture = corvane::gui::CPngElastic::CreateForDpi(g_dpiScale.Percent());
        strip = picture ? picture->GetSize().cx : 126;
        headline = MeasureText(font.Get(), kHeadline);
        question = MeasureText(font.Get(), kQuestion);
        const CSize checkText = MeasureText(font.Get(), kCheckBox);
        check = SIZE{checkText.cx + MulDiv(12, base.cx, 4), std::max<LONG>(checkText.cy, MulDiv(10, base.cy, 8))};
        button = SIZE{CalcButtonWidth({L"Update now", L"On next launch", L"Remind me later", L"Skip this update"},
                                      MulDiv(50, base.cx, 4)),
                      MulDiv(12, base.cy, 8)};
        browser = SIZE{static_cast<LONG>(420 * sx), static_cast<LONG>(280 * sy)};
        const LONG row = 4 * button.cx + 3 * h4;
        const LONG columnWidth = std::max({headline.cx, question.cx, browser.cx, check.cx, row});
        const LONG columnHeight = FixedHeight() + browser.cy;
        client = SIZE{std::max<LONG>(strip + columnWidth + 2 * h7, static_cast<LONG>(600 * sx)),
                      std::max<LONG>(columnHeight + 2 * v7, static_cast<LONG>(420 * sy))};
    }
    // The column's height without the browser.
    LONG FixedHeight() const { return headline.cy + v4 + question.cy + v7 + v7 + check.cy + v7 + button.cy; }
};

void ExpectRect(const RECT& rect, LONG x, LONG y, LONG cx, LONG cy, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(x, rect.left);
    EXPECT_EQ(y, rect.top);
    EXPECT_EQ(cx, rect.right - rect.left);
    EXPECT_EQ(cy, rect.bottom - rect.top);
}

// Every control where the layout puts it in a client area of `client`.
void ExpectPlaces(NewVersionRun& run, const Expected& e, SIZE client)
{
    const HWND dialog = run.Dialog();
    const LONG left = e.strip + e.h7;
    const LONG browserTop = e.v7 + e.headline.cy + e.v4 + e.question.cy + e.v7;
    const LONG browserHeight = client.cy - 2 * e.v7 - e.FixedHeight();
    ExpectRect(InClient(dialog, run.Item(IDC_BROWSER)), left, browserTop, client.cx - e.strip - 2 * e.h7,
               browserHeight, "browser");
    ExpectRect(InClient(dialog, run.Item(IDC_NEWVER_AUTO_DOWNLOAD)), left, browserTop + browserHeight + e.v7,
               e.check.cx, e.check.cy, "check box");
    const int ids[] = {IDC_UPDATE_NOW, IDC_ON_NEXT_LAUNCH, IDC_REMIND_LATER, IDC_SKIP};
    for (int i = 0; i < 4; ++i) {
        const LONG x = client.cx - e.h7 - (4 - i) * e.button.cx - (3 - i) * e.h4;
        ExpectRect(InClient(dialog, run.Item(ids[i])), x, client.cy - e.v7 - e.button.cy, e.button.cx, e.button.cy,
                   "button");
    }
    // The texts: the dialog's first two child windows, in creation order.
    const HWND headline = GetWindow(dialog, GW_CHILD);
    const HWND question = GetWindow(headline, GW_HWNDNEXT);
    ExpectRect(InClient(dialog, headline), left, e.v7, e.headline.cx, e.headline.cy, "headline");
    ExpectRect(InClient(dialog, question), left, e.v7 + e.headline.cy + e.v4, e.question.cx, e.question.cy,
               "question");
}

void SavePicture(HWND window, const std::wstring& name)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(300);
    testenv::SaveWindowImage(window, name + L"-" + std::to_wstring(ChildDpi()) + L"dpi.bmp");
}

class AtThisDpi : public SettingsFixture {
protected:
    void SetUp() override
    {
        if (ChildDpi() == 0)
            GTEST_SKIP() << "runs in a child process at a DPI of its own";
        SettingsFixture::SetUp();
        g_settings.Modify([](SettingsFields& f) {
            f.ProductName = L"Vantrel Writer";
            f.m_newVersion = L"2.5";
            f.m_installedVersion = L"2.4.1";
            f.lang = L"1033";
        });
    }
};

}  // namespace

TEST_F(AtThisDpi, TheNewVersionDialogsFirstSizeIsItsMinimumAndEveryControlSitsInItsPlace)
{
    g_dpiScale.EnsureInitialized();
    ASSERT_DOUBLE_EQ(ChildDpi() / 96.0, g_dpiScale.ScaleX());
    const Expected e;
    NewVersionRun run;
    ASSERT_TRUE(run.Up());
    const HWND dialog = run.Dialog();

    const SIZE client = ClientSize(dialog);
    EXPECT_EQ(e.client.cx, client.cx);
    EXPECT_EQ(e.client.cy, client.cy);
    // The floor holds in any case.
    EXPECT_GE(client.cx, static_cast<LONG>(600 * g_dpiScale.ScaleX()));
    EXPECT_GE(client.cy, static_cast<LONG>(420 * g_dpiScale.ScaleY()));

    // The user cannot drag it smaller than it opened.
    MINMAXINFO limits{};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const SIZE first = WindowSize(dialog);
    EXPECT_EQ(first.cx, limits.ptMinTrackSize.x);
    EXPECT_EQ(first.cy, limits.ptMinTrackSize.y);

    ExpectPlaces(run, e, client);

    // The strip runs down the whole left side in its blue, the dialog's
    // colour begins right of it.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(200);
    HDC dc = GetDC(dialog);
    EXPECT_EQ(RGB(7, 137, 230), GetPixel(dc, 0, client.cy - 1));
    EXPECT_EQ(RGB(7, 137, 230), GetPixel(dc, e.strip - 1, client.cy - 1));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, e.strip, client.cy - 1));
    ReleaseDC(dialog, dc);

    SavePicture(dialog, L"new-version-dialog");
    dialogtest::CloseBox(dialog);
    ASSERT_TRUE(run.WaitEnded());
}

TEST_F(AtThisDpi, ExtraHeightGoesToTheBrowserAndExtraWidthWidensItAndMovesTheButtons)
{
    const Expected e;
    NewVersionRun run;
    ASSERT_TRUE(run.Up());
    const HWND dialog = run.Dialog();
    const SIZE first = WindowSize(dialog);
    const SIZE client = ClientSize(dialog);
    SetWindowPos(dialog, nullptr, 0, 0, first.cx + 100, first.cy + 80, SWP_NOMOVE | SWP_NOZORDER);
    const SIZE grown = ClientSize(dialog);
    ASSERT_EQ(client.cx + 100, grown.cx);
    ASSERT_EQ(client.cy + 80, grown.cy);
    // The texts and the check box stay at the left, the buttons go right and
    // down, and the browser takes all the rest.
    ExpectPlaces(run, e, grown);
    dialogtest::CloseBox(dialog);
    ASSERT_TRUE(run.WaitEnded());
}

TEST_F(AtThisDpi, TheSilentDialogsPicture)
{
    g_settings.Set(&SettingsFields::isShowNewVersionDlg, true);
    DialogRun run([] { return RunSilentUpdateDialog(); }, [] { return g_pSilentUpdateDlg.Window(); });
    ASSERT_TRUE(run.Up());
    SavePicture(run.Dialog(), L"silent-update-dialog");
    SendCloseRequest(run.Dialog());
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(-1, run.Result());
}

TEST(NewVersionLayout, At96And144Dpi)
{
    if (ChildDpi() != 0)
        GTEST_SKIP() << "the parent's test";
    testenv::ScopedLogPixels logPixels;
    for (DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        ASSERT_TRUE(logPixels.Set(dpi));
        SetEnvironmentVariableW(kDpiVariable, std::to_wstring(dpi).c_str());
        std::string output;
        DWORD exitCode = 1;
        const bool ran = testenv::RunThisProgram(L"--gtest_filter=AtThisDpi.*", output, exitCode);
        SetEnvironmentVariableW(kDpiVariable, nullptr);
        ASSERT_TRUE(ran);
        EXPECT_EQ(0u, exitCode) << output;
        EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 3 tests")) << output;
    }
}

namespace {

// The work area the dialog is given, from the case.
RECT g_smallScreen{};

bool SmallScreen(HWND, RECT& work)
{
    work = g_smallScreen;
    return true;
}

struct ScreenCase {
    const char* name;
    RECT work;
    // A screen narrower than the row of buttons (about 660 pixels at 96 DPI
    // here) cannot show all four: only the window's fit is promised then.
    bool everyButton;
};

const ScreenCase kScreens[] = {
    {"LowerThanTheFloor", RECT{40, 20, 40 + 760, 20 + 400}, true},
    {"LowAndNarrowerThanTheButtons", RECT{0, 0, 560, 380}, false},
};

class SmallScreenTest : public SettingsFixture, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        g_settings.Modify([](SettingsFields& f) {
            f.ProductName = L"Vantrel Writer";
            f.m_newVersion = L"2.5";
            f.m_installedVersion = L"2.4.1";
        });
        g_smallScreen = GetParam().work;
        m_previous = g_newVersionWorkArea;
        g_newVersionWorkArea = SmallScreen;
    }
    void TearDown() override
    {
        g_newVersionWorkArea = m_previous;
        SettingsFixture::TearDown();
    }
    WorkAreaQuery m_previous = nullptr;
};

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

TEST_P(SmallScreenTest, TheWindowFitsTheWorkAreaAndTheBrowserGivesUpTheSpace)
{
    g_dpiScale.EnsureInitialized();
    NewVersionRun run;
    ASSERT_TRUE(run.Up());
    const HWND dialog = run.Dialog();
    RECT window{};
    GetWindowRect(dialog, &window);
    EXPECT_TRUE(Inside(window, g_smallScreen));
    // At the work area's top-left corner.
    EXPECT_EQ(g_smallScreen.left, window.left);
    EXPECT_EQ(g_smallScreen.top, window.top);
    // The minimum tracking size is that first size, no larger than the screen.
    MINMAXINFO limits{};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(window.right - window.left, limits.ptMinTrackSize.x);
    EXPECT_EQ(window.bottom - window.top, limits.ptMinTrackSize.y);

    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<int> reachable = {IDC_NEWVER_AUTO_DOWNLOAD, IDC_UPDATE_NOW};
    if (GetParam().everyButton)
        reachable.insert(reachable.end(), {IDC_ON_NEXT_LAUNCH, IDC_REMIND_LATER, IDC_SKIP});
    for (int id : reachable) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Inside(InClient(dialog, run.Item(id)), client));
    }
    // The browser gave up the height the screen lacks.
    const RECT browser = InClient(dialog, run.Item(IDC_BROWSER));
    EXPECT_LT(browser.bottom - browser.top, static_cast<LONG>(280 * g_dpiScale.ScaleY()));
    EXPECT_GT(browser.bottom - browser.top, 0);
    SendMessageW(run.Item(IDC_UPDATE_NOW), BM_CLICK, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(0, run.Result());
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreenTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });
