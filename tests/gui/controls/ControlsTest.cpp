// The self-sizing controls as windows and as layout items.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "gui/controls/CheckBoxFont.h"
#include "gui/controls/StaticText.h"
#include "gui/controls/WButton.h"
#include "gui/controls/WCheckBox.h"
#include "gui/layout/HLayout.h"
#include "platform/Gdi.h"

using corvane::gui::CStaticText;
using corvane::gui::CWButton;
using corvane::gui::CWCheckBox;

namespace {

// The extent of `text` in the system's message font, measured with plain
// GDI calls.
SIZE MessageFontExtent(const wchar_t* text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(font);
    return extent;
}

CSize WindowSize(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

CPoint WindowPosition(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT corner{rect.left, rect.top};
    MapWindowPoints(nullptr, GetParent(window), &corner, 1);
    return corner;
}

// A row that counts its layouts.
class CountingRow : public CHLayout {
public:
    void DoLayout() override
    {
        ++layouts;
        CHLayout::DoLayout();
    }
    int layouts = 0;
};

// Counts the messages sent to one window of this thread.
class SentMessages {
public:
    explicit SentMessages(HWND window)
    {
        s_window = window;
        s_count = 0;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &Record, nullptr, GetCurrentThreadId());
    }
    ~SentMessages() { UnhookWindowsHookEx(m_hook); }
    int Count() const { return s_count; }

private:
    static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->hwnd == s_window)
            ++s_count;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static HWND s_window;
    static int s_count;
    HHOOK m_hook;
};
HWND SentMessages::s_window = nullptr;
int SentMessages::s_count = 0;

// Whether the font a window draws with is still a GDI object when the
// window is destroyed.
class FontAtDestruction {
public:
    explicit FontAtDestruction(HWND window)
    {
        s_window = window;
        s_seen = false;
        s_fontAlive = false;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &Record, nullptr, GetCurrentThreadId());
    }
    ~FontAtDestruction() { UnhookWindowsHookEx(m_hook); }
    bool Seen() const { return s_seen; }
    bool FontAlive() const { return s_fontAlive; }

private:
    static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == s_window && message->message == WM_DESTROY) {
            s_seen = true;
            const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(s_window, WM_GETFONT, 0, 0));
            s_fontAlive = font && GetObjectType(font) == OBJ_FONT;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static HWND s_window;
    static bool s_seen;
    static bool s_fontAlive;
    HHOOK m_hook;
};
HWND FontAtDestruction::s_window = nullptr;
bool FontAtDestruction::s_seen = false;
bool FontAtDestruction::s_fontAlive = false;

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent = CreateWindowExW(0, L"STATIC", L"controls", WS_POPUP | WS_VISIBLE, 50, 50, 500, 300, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_parent);
    }
    void TearDown() override
    {
        if (m_parent)
            DestroyWindow(m_parent);
    }
    HWND m_parent = nullptr;
};

}  // namespace

TEST_F(Controls, StaticTextMeasuresItsTextAndHidesWithoutRelayout)
{
    CStaticText text;
    text.SetPosition(CPoint(30, 40));
    ASSERT_TRUE(text.Create(m_parent));
    EXPECT_EQ(CPoint(0, 0), text.GetPosition());  // the layout places it later
    const wchar_t caption[] = L"Downloading the update, please wait...";
    text.SetText(caption);
    const CSize extent = MessageFontExtent(caption);
    EXPECT_EQ(extent, text.GetSizeHint());
    EXPECT_EQ(extent, text.GetSize());
    EXPECT_EQ(extent, WindowSize(text.Handle()));

    CountingRow row;
    row.AddItem(&text, false);
    row.SetPosition(CPoint(7, 9));
    row.SetSize(CSize(400, 100));
    EXPECT_EQ(CPoint(7, 9), WindowPosition(text.Handle()));
    const int layouts = row.layouts;
    text.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(text.Handle()));
    EXPECT_FALSE(text.IsVisible());
    EXPECT_EQ(layouts, row.layouts);
}

TEST_F(Controls, StaticTextPaintsItsBackgroundInTheButtonFaceColour)
{
    CStaticText text;
    ASSERT_TRUE(text.Create(m_parent));
    text.SetText(L"Text");
    platform::ScreenDC screen;
    platform::MemoryDC dc(screen.Get());
    platform::Bitmap target(CreateCompatibleBitmap(screen.Get(), 4, 4));
    platform::SelectedObject selected(dc.Get(), target.Get());
    const RECT all{0, 0, 4, 4};
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(TRUE, SendMessageW(text.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc.Get(), 2, 2));
}

TEST_F(Controls, AControlLetsGoOfItsWindowWhenTheWindowGoes)
{
    CWButton button;
    CStaticText text;
    button.Create(m_parent, 7);
    ASSERT_TRUE(text.Create(m_parent));
    HWND first = button.Handle();
    ASSERT_NE(nullptr, first);
    DestroyWindow(m_parent);
    m_parent = nullptr;
    EXPECT_EQ(nullptr, button.Handle());
    EXPECT_EQ(nullptr, text.Handle());

    // The same objects make new windows for a new owner.
    SetUp();
    button.Create(m_parent, 7);
    EXPECT_NE(nullptr, button.Handle());
    EXPECT_TRUE(text.Create(m_parent));
}

TEST_F(Controls, AControlDestroyedFirstTakesItsWindowBeforeItsFont)
{
    HWND window = nullptr;
    {
        auto button = std::make_unique<CWButton>();
        button->Create(m_parent, 9);
        window = button->Handle();
        ASSERT_NE(nullptr, window);
        FontAtDestruction watch(window);
        button.reset();
        EXPECT_TRUE(watch.Seen());
        EXPECT_TRUE(watch.FontAlive());
    }
    EXPECT_FALSE(IsWindow(window));

    auto text = std::make_unique<CStaticText>();
    ASSERT_TRUE(text->Create(m_parent));
    window = text->Handle();
    text.reset();
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Controls, AButtonIsMadeAsHeldAndRelaysOutWhenHidden)
{
    CWButton button;
    button.SetPosition(CPoint(12, 14));
    button.Create(m_parent, 1001);
    ASSERT_NE(nullptr, button.Handle());
    EXPECT_EQ(L"Button", button.Text());
    EXPECT_EQ(CSize(80, 20), WindowSize(button.Handle()));
    EXPECT_EQ(CPoint(12, 14), WindowPosition(button.Handle()));
    EXPECT_EQ(CSize(80, 20), button.GetSizeHint());
    EXPECT_TRUE(IsWindowEnabled(button.Handle()));
    EXPECT_TRUE(IsWindowVisible(button.Handle()));
    EXPECT_EQ(1001, GetDlgCtrlID(button.Handle()));
    EXPECT_EQ(reinterpret_cast<LRESULT>(button.Font()), button.Send(WM_GETFONT));
    EXPECT_NE(nullptr, button.Font());
    button.SetText(L"Update now");
    EXPECT_EQ(L"Update now", button.Text());

    CWButton disabled;
    disabled.SetEnabled(false);
    disabled.Create(m_parent, 1002);
    ASSERT_NE(nullptr, disabled.Handle());
    EXPECT_FALSE(IsWindowEnabled(disabled.Handle()));

    CountingRow row;
    row.AddItem(&button, false);
    row.AddItem(&disabled, false);
    row.SetSize(CSize(300, 40));
    const int layouts = row.layouts;
    button.SetVisible(false);
    EXPECT_EQ(layouts + 1, row.layouts);
    EXPECT_FALSE(IsWindowVisible(button.Handle()));
    button.SetVisible(false);  // no change: nothing happens
    EXPECT_EQ(layouts + 1, row.layouts);
}

TEST_F(Controls, ACheckBoxIsSizedToItsCaptionInTheMessageFont)
{
    CWCheckBox box;
    box.SetText(L"Before the window");  // stored, not measured
    EXPECT_EQ(CSize(0, 0), box.GetSizeHint());
    box.Create(m_parent);
    ASSERT_NE(nullptr, box.Handle());
    EXPECT_EQ(L"Before the window", box.Text());
    EXPECT_EQ(CSize(0, 0), WindowSize(box.Handle()));
    EXPECT_EQ(static_cast<int>(CWCheckBox::kControlId), GetDlgCtrlID(box.Handle()));
    EXPECT_EQ(BS_AUTOCHECKBOX, box.Style() & BS_TYPEMASK);

    CountingRow row;
    row.AddItem(&box, false);
    row.SetSize(CSize(400, 60));
    const int layouts = row.layouts;
    const wchar_t caption[] = L"Download updates automatically";
    box.SetText(caption);
    EXPECT_EQ(layouts + 1, row.layouts);
    const SIZE a = MessageFontExtent(L"A");
    const SIZE text = MessageFontExtent(caption);
    const CSize expected(text.cx + MulDiv(12, a.cx, 4), std::max<LONG>(text.cy, MulDiv(10, a.cy, 8)));
    EXPECT_EQ(expected, box.GetSizeHint());
    EXPECT_EQ(expected, box.GetSize());
    EXPECT_EQ(expected, WindowSize(box.Handle()));
    EXPECT_EQ(caption, box.Text());
}

TEST_F(Controls, ACheckBoxSendsNothingForAnUnchangedPlaceAndRelaysOutWhenHidden)
{
    CWCheckBox box;
    box.Create(m_parent);
    ASSERT_NE(nullptr, box.Handle());
    box.SetText(L"Check");
    box.SetPosition(CPoint(20, 30));
    {
        SentMessages sent(box.Handle());
        box.SetPosition(CPoint(20, 30));
        box.SetSize(box.GetSize());
        EXPECT_EQ(0, sent.Count());
        box.SetPosition(CPoint(21, 30));
        EXPECT_GT(sent.Count(), 0);
    }
    EXPECT_EQ(CPoint(21, 30), WindowPosition(box.Handle()));

    CountingRow row;
    row.AddItem(&box, false);
    row.SetSize(CSize(200, 40));
    const int layouts = row.layouts;
    box.SetVisible(false);
    EXPECT_EQ(layouts + 1, row.layouts);
    EXPECT_FALSE(IsWindowVisible(box.Handle()));
}

TEST_F(Controls, CheckBoxesShareOneFont)
{
    CWCheckBox first;
    CWCheckBox second;
    first.Create(m_parent);
    const HFONT shared = g_checkBoxFont.Get();
    ASSERT_NE(nullptr, shared);
    second.Create(m_parent);
    EXPECT_EQ(shared, g_checkBoxFont.Get());  // not made again
    EXPECT_EQ(reinterpret_cast<LRESULT>(shared), first.Send(WM_GETFONT));
    EXPECT_EQ(reinterpret_cast<LRESULT>(shared), second.Send(WM_GETFONT));
    EXPECT_EQ(shared, SharedCheckBoxFont());
}
