// The download-progress dialog: its texts in the configured language, the
// ways it ends, what the download drives in it, and the hand-over through
// which the download finds it.
#include <gtest/gtest.h>

#include <memory>
#include <windows.h>
#include <commctrl.h>

#include "resources/resource_ids.h"
#include "tests/dialogs/ProgressDialogRun.h"
#include "tests/support/SettingsFixture.h"

namespace {

using progresstest::kBound;
using progresstest::ProgressDialogRun;

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

LOGFONTW FontOf(HWND window)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font;
}

LOGFONTW MessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    return metrics.lfMessageFont;
}

const wchar_t kEnglishText[] = L"Downloading. Please wait...";

struct LanguageCase {
    const char* name;
    bool withSettings;  // without, the settings' language is not read
    const wchar_t* lang;
    const wchar_t* text;
    const wchar_t* cancel;
};

const LanguageCase kLanguages[] = {
    {"NoSettings", false, L"1031", kEnglishText, L"Cancel"},
    {"EmptyLanguage", true, L"", kEnglishText, L"Cancel"},
    {"English", true, L"1033", kEnglishText, L"Cancel"},
    {"German", true, L"1031", L"Downloade. Warten Sie bitte...", L"Abbrechen"},
    {"Russian", true, L"1049", L"Идёт загрузка файла", L"Отменить"},
    {"French", true, L"1036", L"Téléchargement en cours. Veuillez patienter...", L"Annuler"},
};

class ProgressDialogTexts : public SettingsFixture, public ::testing::WithParamInterface<LanguageCase> {};

class ProgressDialog : public SettingsFixture {};

}  // namespace

TEST_P(ProgressDialogTexts, ComeInTheConfiguredLanguageAndTheMessageFont)
{
    const LanguageCase& c = GetParam();
    g_settings.Set(&SettingsFields::lang, WString(c.lang));
    ProgressDialogRun run(c.withSettings ? &g_settings : nullptr);
    ASSERT_TRUE(run.Up());

    const HWND text = run.Item(IDC_PROGRESS_TEXT);
    const HWND cancel = run.Item(IDCANCEL);
    EXPECT_EQ(c.text, TextOf(text));
    EXPECT_EQ(c.cancel, TextOf(cancel));
    // The caption waits for the download's first percentage.
    EXPECT_EQ(L"", TextOf(run.Dialog()));

    // The text and Cancel are in the message font; the bar keeps the
    // template's font.
    const LOGFONTW message = MessageFont();
    for (HWND window : {text, cancel}) {
        const LOGFONTW font = FontOf(window);
        EXPECT_EQ(message.lfHeight, font.lfHeight);
        EXPECT_STREQ(message.lfFaceName, font.lfFaceName);
    }
    EXPECT_EQ(SendMessageW(run.Dialog(), WM_GETFONT, 0, 0), SendMessageW(run.Bar(), WM_GETFONT, 0, 0));

    SendMessageW(run.Dialog(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(IDCANCEL, run.Result());
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgressDialogTexts, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

struct EndingCase {
    const char* name;
    void (*end)(const ProgressDialogRun& run);  // from the test's thread
};

const EndingCase kEndings[] = {
    // What the download thread does at the end of the transfer.
    {"WmCloseFromAnotherThread", [](const ProgressDialogRun& run) { SendMessageW(run.Dialog(), WM_CLOSE, 0, 0); }},
    {"CancelButton", [](const ProgressDialogRun& run) { SendMessageW(run.Item(IDCANCEL), BM_CLICK, 0, 0); }},
    {"Escape", [](const ProgressDialogRun& run) { PostMessageW(run.Item(IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0); }},
    // The focus rests on Cancel, the only tab stop.
    {"Enter", [](const ProgressDialogRun& run) { PostMessageW(run.Item(IDCANCEL), WM_KEYDOWN, VK_RETURN, 0); }},
    {"CloseBox", [](const ProgressDialogRun& run) { PostMessageW(run.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

class ProgressDialogEnding : public SettingsFixture, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ProgressDialogEnding, GivesCancel)
{
    ProgressDialogRun run(&g_settings);
    ASSERT_TRUE(run.Up());
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(run.Dialog(), nullptr), &thread));
    EXPECT_EQ(run.Item(IDCANCEL), thread.hwndFocus);

    GetParam().end(run);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(IDCANCEL, run.Result());
    EXPECT_FALSE(IsWindow(run.Dialog()));
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgressDialogEnding, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// What the download thread sends while it transfers, from its own thread.
TEST_F(ProgressDialog, ShowsWhatTheDownloadSends)
{
    ProgressDialogRun run(nullptr);
    ASSERT_TRUE(run.Up());
    EXPECT_EQ(run.Item(IDC_PROGRESS), run.Bar());

    SendMessageW(run.Bar(), PBM_SETRANGE32, 0, 10240);
    SetWindowTextW(run.Dialog(), L"50%");
    SendMessageW(run.Bar(), PBM_SETPOS, 5120, 0);
    EXPECT_EQ(10240, SendMessageW(run.Bar(), PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(5120, SendMessageW(run.Bar(), PBM_GETPOS, 0, 0));
    EXPECT_EQ(L"50%", TextOf(run.Dialog()));

    SendMessageW(run.Dialog(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
    EXPECT_EQ(IDCANCEL, run.Result());
}

// The one object serves every download: each showing has a window of its
// own and texts in the language of that moment.
TEST_F(ProgressDialog, ShownAgainOnTheSameObject)
{
    g_settings.Set(&SettingsFields::lang, WString(L"1031"));
    HWND first = nullptr;
    {
        ProgressDialogRun run(&g_settings);
        ASSERT_TRUE(run.Up());
        first = run.Dialog();
        SetWindowTextW(run.Dialog(), L"75%");
        SendMessageW(run.Dialog(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(run.WaitEnded());
        EXPECT_EQ(IDCANCEL, run.Result());
        // A download that looks after the dialog went finds it was up, and
        // no window to drive.
        const ProgressHandOver::Outcome after = run.HandOver().Wait(0);
        EXPECT_EQ(ProgressHandOver::State::Up, after.state);
        EXPECT_FALSE(IsWindow(after.dialog));
    }

    g_settings.Set(&SettingsFields::lang, WString(L"1049"));
    ProgressDialogRun again(&g_settings);
    ASSERT_TRUE(again.Up());
    EXPECT_NE(first, again.Dialog());
    EXPECT_EQ(L"Идёт загрузка файла", TextOf(again.Item(IDC_PROGRESS_TEXT)));
    EXPECT_EQ(L"", TextOf(again.Dialog()));
    EXPECT_EQ(0, SendMessageW(again.Bar(), PBM_GETPOS, 0, 0));
    SendMessageW(again.Dialog(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(again.WaitEnded());
    EXPECT_EQ(IDCANCEL, again.Result());
}

// A download that gave up on its window before it came up (it ended, or
// waited too long): the dialog ends by itself instead of staying up with
// nobody to close it.
TEST_F(ProgressDialog, EndsAtOnceWhenTheDownloadGaveUpOnIt)
{
    ProgressHandOver handOver;
    EXPECT_EQ(ProgressHandOver::State::Never, handOver.GiveUp(ERROR_TIMEOUT).state);
    auto shown = platform::WorkerThread::Start([&handOver]() -> DWORD {
        return static_cast<DWORD>(g_downloadProgressDlg.Run(handOver));
    });
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->Wait(kBound));
    DWORD result = 0;
    ASSERT_TRUE(GetExitCodeThread(shown->Handle(), &result));
    EXPECT_EQ(static_cast<DWORD>(IDCANCEL), result);
    const ProgressHandOver::Outcome outcome = handOver.Wait(0);
    EXPECT_EQ(ProgressHandOver::State::Never, outcome.state);
    EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), outcome.code);

    // The object can be shown again afterwards.
    ProgressDialogRun run(nullptr);
    ASSERT_TRUE(run.Up());
    SendMessageW(run.Dialog(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(run.WaitEnded());
}

// The hand-over on its own, as the download and the progress thread use it.
TEST(ProgressHandOverState, WaitsForTheFirstDecision)
{
    ProgressHandOver handOver;
    // No decision: the bounded wait runs out.
    EXPECT_EQ(ProgressHandOver::State::Pending, handOver.Wait(50).state);

    // A decision made on another thread wakes the waiter.
    const HWND dialog = reinterpret_cast<HWND>(0x1234);
    const HWND bar = reinterpret_cast<HWND>(0x5678);
    auto decider = platform::WorkerThread::Start([&handOver, dialog, bar]() -> DWORD {
        return handOver.SetUp(dialog, bar) ? 1 : 0;
    });
    ASSERT_TRUE(decider);
    const ProgressHandOver::Outcome up = handOver.Wait(kBound);
    ASSERT_TRUE(decider->Wait(kBound));
    DWORD accepted = 0;
    GetExitCodeThread(decider->Handle(), &accepted);
    EXPECT_EQ(1u, accepted);
    EXPECT_EQ(ProgressHandOver::State::Up, up.state);
    EXPECT_EQ(dialog, up.dialog);
    EXPECT_EQ(bar, up.progressBar);

    // Only the first decision counts: giving up on a window that is up
    // gives the window to close.
    handOver.SetNever(ERROR_BUSY);
    EXPECT_EQ(ProgressHandOver::State::Up, handOver.Wait(0).state);
    const ProgressHandOver::Outcome late = handOver.GiveUp(ERROR_TIMEOUT);
    EXPECT_EQ(ProgressHandOver::State::Up, late.state);
    EXPECT_EQ(dialog, late.dialog);

    handOver.Reset();
    EXPECT_EQ(ProgressHandOver::State::Pending, handOver.Wait(0).state);
    handOver.SetNever(ERROR_BUSY);
    EXPECT_FALSE(handOver.SetUp(dialog, bar)) << "a window after Never is not wanted";
    const ProgressHandOver::Outcome never = handOver.Wait(0);
    EXPECT_EQ(ProgressHandOver::State::Never, never.state);
    EXPECT_EQ(static_cast<DWORD>(ERROR_BUSY), never.code);
    EXPECT_FALSE(never.dialog);

    // A reason is always given.
    handOver.Reset();
    handOver.SetNever(0);
    EXPECT_NE(0u, handOver.Wait(0).code);
}
