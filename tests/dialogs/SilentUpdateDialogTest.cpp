// The silent-update dialog as the scheduled check shows it: on a thread of
// its own, with g_settings. Its buttons by VisibleButtons, the ways it ends,
// the check box, its texts, its picture, and the stop routine's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <windows.h>

#include "dialogs/SilentUpdateDialog.h"
#include "dialogs/UpdateDialogStop.h"
#include "engine/host/StopState.h"
#include "engine/settings/LibSettings.h"
#include "gui/images/PngResource.h"
#include "platform/ModulePath.h"
#include "resources/resource_ids.h"
#include "tests/dialogs/ShowDialogCheckBox.h"
#include "tests/dialogs/UpdateDialogRun.h"
#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WindowProbes.h"

using dialogtest::DialogRun;
using dialogtest::kBound;

using testenv::InClient;
using testenv::TextOf;

namespace {

bool Shown(HWND window)
{
    return window && IsWindowVisible(window);
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The template's rectangle of a control, in the dialog's pixels: position
// and size converted each on its own, as the dialog manager does.
RECT TemplateRect(HWND dialog, int x, int y, int cx, int cy)
{
    RECT units{x, y, cx, cy};
    MapDialogRect(dialog, &units);
    return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

class SilentRun : public DialogRun {
public:
    SilentRun() : DialogRun([] { return RunSilentUpdateDialog(); }, [] { return g_pSilentUpdateDlg.Window(); }) {}
};

class SilentDialog : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetOffer(L"Vantrel Writer", L"2.4.1", L"");
    }
};

struct ButtonsCase {
    int visibleButtons;
    bool relaunch;  // button 6
    bool next;      // button 7
    bool skip;      // button 5
};

const ButtonsCase kButtons[] = {
    {0, true, true, true},    {15, true, true, true},   {-1, true, true, true},
    {3, true, true, false},   {8, false, false, true},  {9, true, false, true},
    {4, false, false, false}, {16, false, false, false},
};

class SilentDialogButtons : public SilentDialog, public ::testing::WithParamInterface<ButtonsCase> {};

}  // namespace

TEST_P(SilentDialogButtons, ShowTheButtonsThatVisibleButtonsAllowsInTheirPlaces)
{
    const ButtonsCase& c = GetParam();
    g_settings.Set(&SettingsFields::VisibleButtons, c.visibleButtons);
    SilentRun run;
    ASSERT_TRUE(run.Up());
    const HWND dialog = run.Dialog();
    EXPECT_EQ(c.relaunch, Shown(run.Item(IDC_RELAUNCH_AND_INSTALL)));
    EXPECT_EQ(c.next, Shown(run.Item(IDC_INSTALL_ON_NEXT_LAUNCH)));
    EXPECT_EQ(c.skip, Shown(run.Item(IDC_SKIP_THIS_UPDATE)));
    // Hidden buttons leave their places empty: nothing moves.
    const RECT relaunch = TemplateRect(dialog, 6, 76, 114, 14);
    const RECT next = TemplateRect(dialog, 126, 76, 114, 14);
    const RECT skip = TemplateRect(dialog, 246, 76, 114, 14);
    const RECT relaunchNow = InClient(dialog, run.Item(IDC_RELAUNCH_AND_INSTALL));
    const RECT nextNow = InClient(dialog, run.Item(IDC_INSTALL_ON_NEXT_LAUNCH));
    const RECT skipNow = InClient(dialog, run.Item(IDC_SKIP_THIS_UPDATE));
    EXPECT_EQ(Text(relaunch), Text(relaunchNow));
    EXPECT_EQ(Text(next), Text(nextNow));
    EXPECT_EQ(Text(skip), Text(skipNow));

    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SKIP_THIS_UPDATE, BN_CLICKED), 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(5, run.Result());
}

INSTANTIATE_TEST_SUITE_P(Values, SilentDialogButtons, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<ButtonsCase>& info) {
                             const int v = info.param.visibleButtons;
                             return v < 0 ? std::string("Minus") + std::to_string(-v) : std::to_string(v);
                         });

namespace {

enum class Ending { Click6, Click7, Click5, Escape, CloseBox, Enter, CloseRequest, PostedCommand7 };

struct EndingCase {
    const char* name;
    Ending ending;
    int visibleButtons;
    int result;
};

const EndingCase kEndings[] = {
    {"RelaunchAndInstall", Ending::Click6, 0, 6},
    {"InstallOnNextLaunch", Ending::Click7, 0, 7},
    {"Skip", Ending::Click5, 0, 5},
    {"Escape", Ending::Escape, 0, 2},
    {"CloseBox", Ending::CloseBox, 0, 2},
    {"EnterOnTheDefaultButton", Ending::Enter, 0, 7},
    {"EnterWithEveryButtonHidden", Ending::Enter, 4, 7},
    {"EscapeWithEveryButtonHidden", Ending::Escape, 16, 2},
    {"CloseRequest", Ending::CloseRequest, 0, -1},
    {"CloseRequestWithButton7Hidden", Ending::CloseRequest, 8, -1},
    {"PostedCommand7WithButton7Hidden", Ending::PostedCommand7, 8, 7},
};

class SilentDialogEndings : public SilentDialog, public ::testing::WithParamInterface<EndingCase> {};

}  // namespace

TEST_P(SilentDialogEndings, GiveTheirResults)
{
    const EndingCase& c = GetParam();
    g_settings.Set(&SettingsFields::VisibleButtons, c.visibleButtons);
    SilentRun run;
    ASSERT_TRUE(run.Up());
    const HWND dialog = run.Dialog();
    switch (c.ending) {
    case Ending::Click6:
        SendMessageW(run.Item(IDC_RELAUNCH_AND_INSTALL), BM_CLICK, 0, 0);
        break;
    case Ending::Click7:
        SendMessageW(run.Item(IDC_INSTALL_ON_NEXT_LAUNCH), BM_CLICK, 0, 0);
        break;
    case Ending::Click5:
        SendMessageW(run.Item(IDC_SKIP_THIS_UPDATE), BM_CLICK, 0, 0);
        break;
    case Ending::Escape:
        dialogtest::PressKey(run, VK_ESCAPE);
        break;
    case Ending::CloseBox:
        dialogtest::CloseBox(dialog);
        break;
    case Ending::Enter:
        if (c.visibleButtons == 0) {
            HWND focus = nullptr;
            run.OnDialogThread([&] { focus = GetFocus(); });
            EXPECT_EQ(run.Item(IDC_INSTALL_ON_NEXT_LAUNCH), focus);
        }
        dialogtest::PressKey(run, VK_RETURN);
        break;
    case Ending::CloseRequest:
        EXPECT_TRUE(SendCloseRequest(dialog));
        break;
    case Ending::PostedCommand7:
        EXPECT_TRUE(PostInstallOnNextLaunchToSilentDialog());
        break;
    }
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(c.result, run.Result());
    EXPECT_EQ(nullptr, g_pSilentUpdateDlg.Window());
    EXPECT_EQ(nullptr, g_pSilentUpdateDlg.Get());
}

INSTANTIATE_TEST_SUITE_P(Ways, SilentDialogEndings, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

TEST_F(SilentDialog, ThePostedCommandDecidesOverTheCloseRequestThatABusyDialogGetsAfterIt)
{
    SilentRun run;
    ASSERT_TRUE(run.Up());
    // The dialog's thread is busy while the command is posted and the close
    // request is sent: both wait, the command in the queue before it.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    run.PostToDialogThread([release] { WaitForSingleObject(release, kBound); });
    Sleep(100);
    EXPECT_TRUE(PostInstallOnNextLaunchToSilentDialog());
    auto sender = platform::WorkerThread::Start([]() -> DWORD {
        SendCloseRequestToSilentDialog();
        return 0;
    });
    ASSERT_TRUE(sender);
    Sleep(300);
    SetEvent(release);
    ASSERT_TRUE(sender->Wait(kBound));
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(7, run.Result());
    CloseHandle(release);
}

TEST_F(SilentDialog, TheStopRoutinesStepsEndItWithInstallOnNextLaunch)
{
    SilentRun run;
    ASSERT_TRUE(run.Up());
    // As the stop routine does: the command, a pause, then the request.
    EXPECT_TRUE(PostInstallOnNextLaunchToSilentDialog());
    Sleep(50);
    SendCloseRequestToSilentDialog();
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(7, run.Result());

    // With no dialog up the steps do nothing and wait for nothing.
    const ULONGLONG started = GetTickCount64();
    EXPECT_FALSE(PostInstallOnNextLaunchToSilentDialog());
    SendCloseRequestToSilentDialog();
    EXPECT_LT(GetTickCount64() - started, 100u);
}

TEST_F(SilentDialog, AStopWaitsABoundedTimeForADialogThatDoesNotAnswer)
{
    SilentRun run;
    ASSERT_TRUE(run.Up());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    run.PostToDialogThread([release] { WaitForSingleObject(release, kBound); });
    Sleep(100);
    const ULONGLONG started = GetTickCount64();
    EXPECT_FALSE(SendCloseRequest(run.Dialog(), 500));
    const ULONGLONG waited = GetTickCount64() - started;
    EXPECT_GE(waited, 400u);
    EXPECT_LT(waited, 3000u);
    SetEvent(release);
    // Once its thread is free again the dialog answers.
    EXPECT_TRUE(SendCloseRequest(run.Dialog()));
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(-1, run.Result());
    CloseHandle(release);
}

TEST_F(SilentDialog, WhileAStopRunsNoDialogComesUp)
{
    StopScope stopping;
    const ULONGLONG started = GetTickCount64();
    EXPECT_EQ(-1, RunSilentUpdateDialog());
    EXPECT_LT(GetTickCount64() - started, 1000u);
    EXPECT_EQ(nullptr, g_pSilentUpdateDlg.Get());
}

TEST_F(SilentDialog, IsOwnedByTheHostsWindowWhichItDisablesWhileItRuns)
{
    HWND host = CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, host);
    g_settings.Set(&SettingsFields::m_pParentWnd, host);
    {
        SilentRun run;
        ASSERT_TRUE(run.Up());
        EXPECT_EQ(host, GetWindow(run.Dialog(), GW_OWNER));
        EXPECT_FALSE(IsWindowEnabled(host));
        dialogtest::CloseBox(run.Dialog());
        ASSERT_TRUE(run.WaitEnded());
        EXPECT_EQ(2, run.Result());
    }
    EXPECT_TRUE(IsWindowEnabled(host));
    g_settings.Set(&SettingsFields::m_pParentWnd, HWND(nullptr));
    DestroyWindow(host);
}

namespace {

class SilentDialogCheckBox : public SilentDialog, public ::testing::WithParamInterface<dialogtest::CheckBoxCase> {};

}  // namespace

TEST_P(SilentDialogCheckBox, WritesTheSettingAtEveryClickWhateverTheDialogEndsWith)
{
    g_settings.Set(&SettingsFields::isShowNewVersionDlg, GetParam().before);
    SilentRun run;
    dialogtest::ExpectClicksChangeTheSetting(run, IDC_SILENT_AUTO_DOWNLOAD, GetParam(), settingsPath);
}

INSTANTIATE_TEST_SUITE_P(Clicks, SilentDialogCheckBox, ::testing::ValuesIn(dialogtest::kCheckBoxCases));

namespace {

struct TextsCase {
    const char* name;
    const wchar_t* lang;
    const wchar_t* product;
    const wchar_t* headline;
    const wchar_t* body;
    const wchar_t* relaunch;
    const wchar_t* next;
    const wchar_t* skip;
    const wchar_t* autoDownload;
};

const TextsCase kTexts[] = {
    {"English", L"1033", L"Vantrel Writer", L"A new version of Vantrel Writer is ready to install!",
     L"Vantrel Writer 2.4.1 has been downloaded and is ready to install. Would you like to relaunch the software and "
     L"install the update now? ",
     L"Relaunch and install", L"Install on next launch", L"Skip this update",
     L"Automatically download updates in the future "},
    {"EmptyProduct", L"", L"", L"A new version of  is ready to install!",
     L" 2.4.1 has been downloaded and is ready to install. Would you like to relaunch the software and install the "
     L"update now? ",
     L"Relaunch and install", L"Install on next launch", L"Skip this update",
     L"Automatically download updates in the future "},
    {"Russian", L"1049", L"Vantrel Writer", L"Новая версия Vantrel Writer готова к инсталляции",
     L"Vantrel Writer 2.4.1 был загружен и готов к установке. Вы хотели бы возобновить программное обеспечение и "
     L"установить обновление сейчас?",
     L"Установить сейчас", L"При след. запуске", L"Пропустить", L"Автоматически скачивать обновления в будущем"},
};

class SilentDialogTexts : public SilentDialog, public ::testing::WithParamInterface<TextsCase> {};

}  // namespace

TEST_P(SilentDialogTexts, NameTheProductAndTheVersionInTheConfiguredLanguage)
{
    const TextsCase& c = GetParam();
    g_settings.Modify([&](SettingsFields& f) {
        f.lang = c.lang;
        f.ProductName = c.product;
    });
    SilentRun run;
    ASSERT_TRUE(run.Up());
    // The caption is the product name (also empty).
    EXPECT_EQ(c.product, TextOf(run.Dialog()));
    EXPECT_EQ(c.headline, TextOf(run.Item(IDC_SILENT_HEADLINE)));
    EXPECT_EQ(c.body, TextOf(run.Item(IDC_SILENT_BODY)));
    EXPECT_EQ(c.relaunch, TextOf(run.Item(IDC_RELAUNCH_AND_INSTALL)));
    EXPECT_EQ(c.next, TextOf(run.Item(IDC_INSTALL_ON_NEXT_LAUNCH)));
    EXPECT_EQ(c.skip, TextOf(run.Item(IDC_SKIP_THIS_UPDATE)));
    EXPECT_EQ(c.autoDownload, TextOf(run.Item(IDC_SILENT_AUTO_DOWNLOAD)));
    dialogtest::CloseBox(run.Dialog());
    ASSERT_TRUE(run.WaitEnded());
}

INSTANTIATE_TEST_SUITE_P(Languages, SilentDialogTexts, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextsCase>& info) { return info.param.name; });

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void Add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
};

// Where the picture itself has pixels of at least `alpha`, from its decoded
// resource.
Box PictureBox(BYTE alpha)
{
    platform::Bitmap bitmap;
    Box box;
    if (!LoadPngResource(platform::ThisModule(), IDB_SILENT_PICTURE, bitmap))
        return box;
    DIBSECTION dib{};
    GetObjectW(bitmap.Get(), sizeof(dib), &dib);
    const auto* pixels = static_cast<const BYTE*>(dib.dsBm.bmBits);
    for (int y = 0; y < dib.dsBm.bmHeight; ++y)
        for (int x = 0; x < dib.dsBm.bmWidth; ++x)
            if (pixels[(y * dib.dsBm.bmWidth + x) * 4 + 3] >= alpha)
                box.Add(x, y);
    return box;
}

}  // namespace

TEST_F(SilentDialog, DrawsThePictureAtItsOwnSizeLeftOfTheTexts)
{
    SilentRun run;
    ASSERT_TRUE(run.Up());
    const HWND dialog = run.Dialog();
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(200);

    // What differs from the dialog's background in the area left of the
    // texts is the picture.
    const RECT textArea = TemplateRect(dialog, 62, 54, 0, 0);  // the texts' left, the check box's top
    HDC dc = GetDC(dialog);
    const COLORREF background = GetPixel(dc, 2, 2);
    Box drawn;
    for (int y = 0; y < textArea.top; ++y)
        for (int x = 0; x < textArea.left; ++x)
            if (GetPixel(dc, x, y) != background)
                drawn.Add(x, y);
    ReleaseDC(dialog, dc);

    const Box solid = PictureBox(64);
    const Box any = PictureBox(1);
    ASSERT_GT(solid.right, 0);
    // The drawn area holds every clearly visible pixel of the picture and
    // lies within the picture's 64 x 64 square at (15, 10).
    EXPECT_LE(drawn.left, 15 + solid.left);
    EXPECT_LE(drawn.top, 10 + solid.top);
    EXPECT_GE(drawn.right, 15 + solid.right);
    EXPECT_GE(drawn.bottom, 10 + solid.bottom);
    EXPECT_GE(drawn.left, 15 + any.left);
    EXPECT_GE(drawn.top, 10 + any.top);
    EXPECT_LE(drawn.right, 15 + any.right);
    EXPECT_LE(drawn.bottom, 10 + any.bottom);
    EXPECT_LE(any.right, 64);
    EXPECT_LE(any.bottom, 64);

    dialogtest::CloseBox(dialog);
    ASSERT_TRUE(run.WaitEnded());
}

TEST_F(SilentDialog, ShownFiftyTimesTheProcessDoesNotGrow)
{
    auto showOnce = [] {
        SilentRun run;
        if (!run.Up())
            return false;
        RedrawWindow(run.Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SendCloseRequest(run.Dialog());
        return run.WaitEnded() && run.Result() == -1;
    };
    // The first showings settle what is made once per process.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(showOnce());
    const size_t before = testenv::PrivateBytes();
    ASSERT_LT(0u, before) << "the private bytes cannot be read";
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(showOnce()) << "showing " << i;
    const size_t after = testenv::PrivateBytes();
    // One picture's block and decoded pixels come to more than 20 KiB: 50
    // lost pictures would be over 1 MiB. The heap grows by 256 KiB at a
    // time, and one such step may come from anything in the process.
    EXPECT_LT(after, before + 512 * 1024) << before << " -> " << after;
}
