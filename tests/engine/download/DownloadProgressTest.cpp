// A download through Update_DownloadV2 with its progress window (under the
// harness's X display): what the window shows while the bytes come, how it
// closes, how Cancel and a stop from another thread end the download, and a
// window that cannot come up.
#include <thread>

#include <windows.h>
#include <commctrl.h>

#include "dialogs/DownloadProgressDialog.h"
#include "engine/download/DownloadProgress.h"
#include "tests/engine/download/DownloadFixture.h"

using Outcome = DownloadRecord::Outcome;

namespace {

std::wstring CaptionOf(HWND window)
{
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// About ten seconds of body, a read's worth every quarter of a second.
const wchar_t kTrickle[] = L"/b/trickle_ms=50;trickle_bytes=20480";
const size_t kTrickledSize = 200 * 20480;

}  // namespace

class DownloadProgressTest : public DownloadFixture {
protected:
    // The window of `record`'s download once it is up.
    static ProgressHandOver::Outcome WindowOf(DownloadRecord& record)
    {
        return record.Progress().Wait(ProgressHandOver::kWait);
    }
    // Nothing is left showing: the one dialog can be shown again.
    static void ExpectDialogFree()
    {
        EXPECT_TRUE(g_progressDialogMutex.TryAcquire(0)) << "the progress thread still holds the dialog";
        g_progressDialogMutex.Release();
    }
};

TEST(DownloadCaption, FollowsTheKilobytesAndBelow1024TheBytes)
{
    struct Case {
        ULONGLONG received, length;
        int percent;
    } cases[] = {
        {5120, 10240, 50},  {0, 10240, 0},      {1023, 10240, 0},     {1024, 10240, 10},
        {10240, 10240, 100}, {2047, 2048, 50},  {1023, 1024, 0},      {1024, 1024, 100},
        {1, 1023, 0},       {512, 1023, 50},    {1023, 1023, 100},    {1, 2, 50},
        {0, 0, 100},        {4294967295ull, 4294967295ull, 100},      {2147483648ull, 4294967295ull, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.percent, DownloadPercent(c.received, c.length)) << c.received << " of " << c.length;
        EXPECT_EQ(std::to_wstring(c.percent) + L"%", DownloadCaption(c.received, c.length));
    }
}

// The window as the download thread drives it, on the module's dialog.
TEST_F(DownloadProgressTest, TheCaptionAndTheBarShowTheBytesReceived)
{
    DownloadThreadParams params{&g_settings, &g_downloadProgressDlg, true};
    DownloadRecord record(params, g_downloadHandles, L"", L"", L"", L"");
    auto progress = platform::WorkerThread::Start([&record] { return DownloadProgressThreadProc(record); });
    ASSERT_TRUE(progress);
    {
        DownloadProgressWindow window(record, progress);
        DWORD code = 0;
        ASSERT_TRUE(window.Start(10240, code)) << code;
        const ProgressHandOver::Outcome up = record.Progress().Wait(0);
        ASSERT_EQ(ProgressHandOver::State::Up, up.state);
        EXPECT_EQ(10240, SendMessageW(up.progressBar, PBM_GETRANGE, FALSE, 0));
        EXPECT_EQ(0, SendMessageW(up.progressBar, PBM_GETRANGE, TRUE, 0));

        window.Show(5120);
        EXPECT_EQ(L"50%", CaptionOf(up.dialog));
        EXPECT_EQ(5120, SendMessageW(up.progressBar, PBM_GETPOS, 0, 0));
        window.Show(10240);
        EXPECT_EQ(L"100%", CaptionOf(up.dialog));

        record.Finish(true);
        window.Close();  // what the download does at its end
        EXPECT_FALSE(IsWindow(up.dialog));
    }
    EXPECT_TRUE(progress->Wait(0)) << "the progress thread outlived the download's end";
    EXPECT_EQ(Outcome::Completed, record.Result()) << "closing the window at the end cancelled the download";
    ExpectDialogFree();
}

TEST_F(DownloadProgressTest, ACompletedDownloadIsReportedNotSilentAndTheWindowCloses)
{
    // Twice in a row on the one dialog: the second download starts as soon
    // as the first has ended.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string bytes = PatternBytes(3 * kDownloadPieceSize + 99, 20 + run);
        const std::wstring name = L"shown" + std::to_wstring(run) + L".exe";
        const auto record = Run(HttpUrl(Serve(L"window/shown/" + name, bytes)), scratch.Path(), true);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(Outcome::Completed, record->Result());
        EXPECT_TRUE(testenv::ReadBytes(scratch.File(name)) == bytes);
        EXPECT_EQ(scratch.File(name), g_settings.Get(&SettingsFields::installFilePath));
        EXPECT_EQ(0, g_downloadIncomplete.load());
        EXPECT_EQ(Codes{}, Errors());

        const ProgressHandOver::Outcome window = record->Progress().Wait(0);
        EXPECT_EQ(ProgressHandOver::State::Up, window.state) << "the window never came up";
        EXPECT_FALSE(IsWindow(window.dialog)) << "the window stayed after the download";
        ExpectDialogFree();
    }
    const auto completions = Completions();
    ASSERT_EQ(2u, completions.size());
    for (const Completion& c : completions) {
        EXPECT_EQ(VT_BOOL, c.silentType);
        EXPECT_FALSE(c.silent) << "a download with its window was reported as silent";
    }
}

TEST_F(DownloadProgressTest, TheWindowFollowsATricklingDownload)
{
    const std::string bytes = PatternBytes(kTrickledSize, 21);
    const auto record =
        Start(HttpUrl(kTrickle + Serve(L"window/follow/setup.exe", bytes)), scratch.Path(), true);
    ASSERT_NE(nullptr, record);
    const ProgressHandOver::Outcome up = WindowOf(*record);
    ASSERT_EQ(ProgressHandOver::State::Up, up.state);
    EXPECT_EQ(L"", CaptionOf(up.dialog)) << "a caption before the first byte";

    // Two pieces in, the caption and the bar agree with the bytes.
    ASSERT_TRUE(testenv::WaitUntil([&] { return SendMessageW(up.progressBar, PBM_GETPOS, 0, 0) >= 2 * 102400; }));
    const LRESULT position = SendMessageW(up.progressBar, PBM_GETPOS, 0, 0);
    const std::wstring caption = CaptionOf(up.dialog);
    EXPECT_EQ(static_cast<LRESULT>(kTrickledSize), SendMessageW(up.progressBar, PBM_GETRANGE, FALSE, 0));
    // Read after the bar: the caption may already show the next piece.
    const int shown = _wtoi(caption.c_str());
    EXPECT_GE(shown, DownloadPercent(position, kTrickledSize));
    EXPECT_LE(shown, DownloadPercent(position + 102400, kTrickledSize));
    EXPECT_EQ(L'%', caption.back());

    record->Cancel();
    ASSERT_TRUE(record->WaitForEnd(30000));
}

struct CancelCase {
    const char* name;
    // How the download is ended once its body is coming.
    void (*end)(DownloadRecord& record, HWND dialog);
};

const CancelCase kCancels[] = {
    {"CancelButton", [](DownloadRecord&, HWND dialog) { SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }},
    {"CloseBox", [](DownloadRecord&, HWND dialog) { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    // The stop routine's way: the download's handles, from another thread.
    {"StopFromAnotherThread", [](DownloadRecord& record, HWND) {
         std::thread stopper([&record] { record.Cancel(); });
         stopper.join();
     }},
};

class DownloadProgressCancel : public DownloadProgressTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DownloadProgressCancel, EndsTheDownloadIncompleteAndQuietly)
{
    const std::string bytes = PatternBytes(kTrickledSize, 22);
    g_downloadIncomplete.store(0);  // as a completed download before this one left it
    const auto record = Start(HttpUrl(kTrickle + Serve(L"window/cancel/setup.exe", bytes)), scratch.Path(), true);
    ASSERT_NE(nullptr, record);
    const ProgressHandOver::Outcome up = WindowOf(*record);
    ASSERT_EQ(ProgressHandOver::State::Up, up.state);
    ASSERT_TRUE(testenv::WaitUntil([&] { return SendMessageW(up.progressBar, PBM_GETPOS, 0, 0) > 0; }));

    GetParam().end(*record, up.dialog);
    ASSERT_TRUE(record->WaitForEnd(30000));
    EXPECT_EQ(Outcome::Cancelled, record->Result());
    EXPECT_FALSE(record->Completed());
    EXPECT_EQ(Codes{}, Errors()) << "a cancelled download was reported as failed";
    EXPECT_EQ(0u, Completions().size()) << "a cancelled download was reported as complete";
    EXPECT_EQ(1, g_downloadIncomplete.load());
    EXPECT_FALSE(IsWindow(up.dialog)) << "the window stayed";
    ExpectDialogFree();
    ExpectRecordEmpty(g_downloadHandles);
    // The partial file stays where the record says, never offered.
    EXPECT_EQ(scratch.File(L"setup.exe"), record->FilePath());
    EXPECT_LT(testenv::ReadBytes(scratch.File(L"setup.exe")).size(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Ways, DownloadProgressCancel, ::testing::ValuesIn(kCancels),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST_F(DownloadProgressTest, AWindowClosedBeforeTheServerAnsweredLeavesNoFile)
{
    Serve(L"window/early/setup.exe", PatternBytes(50000, 23));
    const auto record = Start(HttpUrl(L"/b/delay_ms=1500/d/download/window/early/setup.exe"), scratch.Path(), true);
    ASSERT_NE(nullptr, record);
    const ProgressHandOver::Outcome up = WindowOf(*record);
    ASSERT_EQ(ProgressHandOver::State::Up, up.state);
    SendMessageW(up.dialog, WM_CLOSE, 0, 0);

    ASSERT_TRUE(record->WaitForEnd(30000));
    EXPECT_EQ(Outcome::Cancelled, record->Result());
    EXPECT_EQ(Codes{}, Errors());
    EXPECT_EQ(0u, Completions().size());
    EXPECT_EQ(Names{}, FilesIn(scratch.Path()));
    EXPECT_EQ(L"", record->FilePath());
}

// The one dialog is up for someone else: the download learns at once that
// no window will come, says so, and makes no file.
TEST_F(DownloadProgressTest, AWindowThatCannotComeUpFailsTheDownloadWithItsReason)
{
    Serve(L"window/busy/setup.exe", PatternBytes(5000, 24));
    ASSERT_TRUE(g_progressDialogMutex.TryAcquire(0));
    const ULONGLONG started = GetTickCount64();
    const auto record = Run(HttpUrl(L"/d/download/window/busy/setup.exe"), scratch.Path(), true);
    const ULONGLONG took = GetTickCount64() - started;
    g_progressDialogMutex.Release();
    ASSERT_NE(nullptr, record);

    EXPECT_EQ(Outcome::Failed, record->Result());
    EXPECT_EQ(Codes{ERROR_BUSY}, Errors());
    EXPECT_EQ(0u, Completions().size());
    EXPECT_EQ(Names{}, FilesIn(scratch.Path()));
    EXPECT_LT(took, static_cast<ULONGLONG>(ProgressHandOver::kWait)) << "it waited for a window that was never coming";
}
