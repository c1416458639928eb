// A download through Update_DownloadV2 without the progress dialog, against
// the local update server: what a completed download leaves and tells, how
// each kind of failure ends, one download at a time, and a download stopped
// from another thread.
#include <cstdio>
#include <thread>

#include "tests/engine/download/DownloadFixture.h"
#include "tests/support/RequestLog.h"
#include "engine/lifecycle/StopRoutine.h"

using testenv::RequestLog;
using Outcome = DownloadRecord::Outcome;

namespace {

// Cancel ends a download within the stop routine's wait for it, with slack
// for a loaded machine.
const DWORD kDownloadCancelBoundMs = kStopWaitMs + 1500;

}  // namespace

class DownloadTest : public DownloadFixture {};

TEST_F(DownloadTest, ACompletedDownloadHoldsTheServedBytesAndIsReported)
{
    const std::string bytes = PatternBytes(3 * kDownloadPieceSize + 1234);
    const std::wstring url = HttpUrl(Serve(L"done/setup.exe", bytes));
    const auto record = Run(url, scratch.Path());
    ASSERT_NE(nullptr, record);

    const std::wstring expected = scratch.File(L"setup.exe");
    EXPECT_EQ(Outcome::Completed, record->Result());
    EXPECT_EQ(expected, record->FilePath());
    EXPECT_TRUE(testenv::ReadBytes(expected) == bytes) << "the file differs from the served one";
    EXPECT_EQ(Names{L"setup.exe"}, FilesIn(scratch.Path()));
    EXPECT_EQ(expected, g_settings.Get(&SettingsFields::installFilePath));
    EXPECT_EQ(0, g_downloadIncomplete.load());
    EXPECT_EQ(Codes{}, Errors());

    const auto completions = Completions();
    ASSERT_EQ(1u, completions.size());
    EXPECT_EQ(VT_BSTR, completions[0].pathType);
    EXPECT_EQ(expected, completions[0].path);
    EXPECT_EQ(VT_BOOL, completions[0].silentType);
    EXPECT_TRUE(completions[0].silent) << "no dialog was shown";
    EXPECT_NE(GetCurrentThreadId(), completions[0].threadId) << "reported on the caller's thread, not the download's";

    // The link as the settings keep it.
    EXPECT_EQ(L"localhost:" + PortText(L"VT_HTTP_PORT"), g_settings.Get(&SettingsFields::m_downloadHost));
    EXPECT_EQ(L"d/download/done/setup.exe", g_settings.Get(&SettingsFields::m_downloadPath));
    EXPECT_EQ(L"http", g_settings.Get(&SettingsFields::m_downloadScheme));
}

TEST_F(DownloadTest, AnHttpsDownloadCompletes)
{
    const std::string bytes = PatternBytes(kDownloadPieceSize + 7, 2);
    const auto record = Run(HttpsUrl(Serve(L"tls/setup.exe", bytes)), scratch.Path());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Outcome::Completed, record->Result());
    EXPECT_TRUE(testenv::ReadBytes(scratch.File(L"setup.exe")) == bytes);
    EXPECT_EQ(Codes{}, Errors());
}

enum class Folder { Scratch, Missing };

struct FailureCase {
    const char* name;
    const wchar_t* target;  // the link's path and query on the http listener
    Folder folder;
    DWORD error;            // the one OnError code; 0 for none
    bool complete;
    int fileBytes;          // bytes left in the folder's one file; -1: no file
};

class DownloadEnding : public DownloadFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadEnding, EndsAsTheResponseDecides)
{
    const FailureCase& c = GetParam();
    Serve(L"end/setup.exe", PatternBytes(300000, 3));
    Serve(L"end/empty.bin", "");
    g_downloadIncomplete.store(0);  // as a completed download before this one left it
    const std::wstring folder = c.folder == Folder::Missing ? scratch.File(L"missing") : scratch.Path();
    const auto record = Run(HttpUrl(c.target), folder);
    ASSERT_NE(nullptr, record);

    EXPECT_EQ(c.error ? Codes{c.error} : Codes{}, Errors());
    EXPECT_EQ(c.complete ? Outcome::Completed : Outcome::Failed, record->Result());
    EXPECT_EQ(c.complete ? 0 : 1, g_downloadIncomplete.load());
    EXPECT_EQ(c.complete ? 1u : 0u, Completions().size());
    const Names files = FilesIn(scratch.Path());
    if (c.fileBytes < 0) {
        EXPECT_EQ(Names{}, files) << "a file was created";
        EXPECT_EQ(L"", record->FilePath());
    } else {
        ASSERT_EQ(1u, files.size());
        const std::string written = testenv::ReadBytes(scratch.File(files[0]));
        EXPECT_EQ(static_cast<size_t>(c.fileBytes), written.size());
        EXPECT_TRUE(PatternBytes(300000, 3).compare(0, written.size(), written) == 0 || written.empty())
            << "what was written is not the start of the served file";
        EXPECT_EQ(scratch.File(files[0]), record->FilePath()) << "a partial file stays where the record says";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Responses, DownloadEnding,
    ::testing::Values(
        FailureCase{"NotFound", L"/b/status=404/d/download/end/setup.exe", Folder::Scratch, 404, false, -1},
        FailureCase{"ServerError", L"/b/status=500/d/download/end/setup.exe", Folder::Scratch, 500, false, -1},
        FailureCase{"NoContentLength", L"/b/length=none/d/download/end/setup.exe", Folder::Scratch,
                    ERROR_HTTP_HEADER_NOT_FOUND, false, -1},
        FailureCase{"LengthNotANumber", L"/b/length=abc/d/download/end/setup.exe", Folder::Scratch,
                    ERROR_HTTP_INVALID_SERVER_RESPONSE, false, -1},
        FailureCase{"CutOffEarly", L"/b/cut_after=150000/d/download/end/setup.exe", Folder::Scratch,
                    ERROR_INTERNET_CONNECTION_RESET, false, 150000},
        FailureCase{"AnnouncedMoreThanSent", L"/b/length=+1000/d/download/end/setup.exe", Folder::Scratch,
                    ERROR_INTERNET_CONNECTION_RESET, false, 300000},
        FailureCase{"SurplusIsNotWritten", L"/b/length=-1000/d/download/end/setup.exe", Folder::Scratch, 0, true,
                    299000},
        FailureCase{"EmptyBody", L"/d/download/end/empty.bin", Folder::Scratch, 0, true, 0},
        FailureCase{"FolderDoesNotExist", L"/d/download/end/setup.exe", Folder::Missing, ERROR_PATH_NOT_FOUND,
                    false, -1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(DownloadTest, AStalledBodyEndsByItsTimeOut)
{
    SetFetchTimeoutForTests(1500);
    Serve(L"stall/setup.exe", PatternBytes(300000, 4));
    const auto record = Start(HttpUrl(L"/b/stall_after=1000/d/download/stall/setup.exe"), scratch.Path());
    ASSERT_NE(nullptr, record);
    ASSERT_TRUE(record->WaitForEnd(20000)) << "a stalled download did not end";
    EXPECT_EQ(Outcome::Failed, record->Result());
    EXPECT_EQ(1, g_downloadIncomplete.load());
    EXPECT_EQ(0u, Completions().size());
    EXPECT_EQ(1u, Errors().size()) << "a download that was not stopped ended without a word";
    // Each read takes what has arrived, so what came before the stall is in
    // the file; the file itself stays.
    bool exists = false;
    EXPECT_EQ(1000u, testenv::ReadBytes(scratch.File(L"setup.exe"), &exists).size());
    EXPECT_TRUE(exists) << "the partial file was removed";
}

// Unlike the manifest, the page and the statistics, a download has no
// overall deadline: a large file on a slow link is legitimate.
TEST_F(DownloadTest, ASlowDownloadIsNotCutOffAtTheOverallDeadline)
{
    SetFetchDeadlineForTests(300);
    const std::string bytes = PatternBytes(20 * 1024, 5);
    // 20 pieces of 1 KiB, one every 75 ms: about 1.5 s.
    const auto record = Run(HttpUrl(L"/b/trickle_ms=75;trickle_bytes=1024" + Serve(L"slow/setup.exe", bytes)),
                            scratch.Path());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Outcome::Completed, record->Result());
    EXPECT_TRUE(testenv::ReadBytes(scratch.File(L"setup.exe")) == bytes);
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(DownloadTest, TheFolderIsTakenWithOrWithoutItsBackslashAndEmptyMeansTheTemporaryFolder)
{
    const std::string bytes = PatternBytes(5000, 5);
    const std::wstring url = HttpUrl(Serve(L"folders/download-test-folder.bin", bytes));
    struct Case {
        std::wstring folder;
        std::wstring expected;
    } cases[] = {
        {scratch.Path(), scratch.File(L"download-test-folder.bin")},
        {scratch.Path() + L"\\", scratch.File(L"download-test-folder(0).bin")},
        {L"", testenv::TempFolder() + L"download-test-folder.bin"},
    };
    testenv::RemoveFile(cases[2].expected);
    for (const Case& c : cases) {
        const auto record = Run(url, c.folder);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(Outcome::Completed, record->Result()) << testenv::ToUtf8(c.folder);
        EXPECT_EQ(c.expected, record->FilePath()) << testenv::ToUtf8(c.folder);
        EXPECT_TRUE(testenv::ReadBytes(c.expected) == bytes) << testenv::ToUtf8(c.expected);
    }
    testenv::RemoveFile(cases[2].expected);
    EXPECT_EQ(Codes{}, Errors());
}

TEST_F(DownloadTest, ALinkWithoutHttpOrHttpsIsRefusedBeforeConnecting)
{
    RequestLog log;
    Serve(L"scheme/setup.exe", "x");
    const auto record = Run(L"localhost:" + PortText(L"VT_HTTP_PORT") + L"/d/download/scheme/setup.exe",
                            scratch.Path());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Outcome::Failed, record->Result());
    EXPECT_EQ(Codes{ERROR_INTERNET_UNRECOGNIZED_SCHEME}, Errors());
    EXPECT_TRUE(log.Matching("/scheme/").empty());
    EXPECT_EQ(Names{}, FilesIn(scratch.Path()));
}

TEST_F(DownloadTest, ASecondDownloadWhileOneRunsIsRefusedAndLeavesTheFirstAlone)
{
    // About two seconds of trickling: the first download is still running
    // when the second is asked for.
    const std::string bytes = PatternBytes(40 * 20480, 6);
    const std::wstring first = HttpUrl(L"/b/trickle_ms=50;trickle_bytes=20480" + Serve(L"busy/setup.exe", bytes));
    Serve(L"busy/other.exe", "other");
    RequestLog log;
    const auto record = Start(first, scratch.Path());
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(Outcome::Running, record->Result());

    EXPECT_FALSE(Update_DownloadV2(testenv::TextVariant(HttpUrl(L"/d/download/busy/other.exe")),
                                   testenv::TextVariant(scratch.Path()), false));
    EXPECT_EQ(record, g_lastDownload.Get());
    EXPECT_EQ(L"b/trickle_ms=50;trickle_bytes=20480/d/download/busy/setup.exe",
              g_settings.Get(&SettingsFields::m_downloadPath))
        << "the refused call changed the running download's link";
    EXPECT_EQ(1, g_downloadIncomplete.load());

    ASSERT_TRUE(record->WaitForEnd(60000));
    EXPECT_EQ(Outcome::Completed, record->Result());
    EXPECT_TRUE(testenv::ReadBytes(scratch.File(L"setup.exe")) == bytes);
    EXPECT_EQ(1u, Completions().size());
    EXPECT_EQ(Codes{}, Errors());
    EXPECT_TRUE(log.Matching("other.exe").empty()) << "the refused download was fetched";

    // Once the first has ended, the next one starts.
    const auto next = Run(HttpUrl(L"/d/download/busy/other.exe"), scratch.Path());
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(Outcome::Completed, next->Result());
}

TEST_F(DownloadTest, ArgumentsOfAnotherTypeAreRefusedAndCleared)
{
    const auto before = g_lastDownload.Get();
    testenv::CountingUnknown url, folder;
    EXPECT_FALSE(Update_DownloadV2(url.Holder(), testenv::IntVariant(5, VT_I4), false));
    EXPECT_EQ(1, url.References()) << "the url VARIANT was not cleared";
    EXPECT_FALSE(Update_DownloadV2(testenv::IntVariant(5, VT_I4), folder.Holder(), false));
    EXPECT_EQ(1, folder.References()) << "the folder VARIANT was not cleared";
    EXPECT_FALSE(Update_DownloadV2(testenv::TextVariant(HttpUrl(L"/gen/10")), folder.Holder(), true));
    EXPECT_EQ(1, folder.References());
    EXPECT_EQ(before, g_lastDownload.Get()) << "a refused call started a download";

    // Nothing was left held.
    const auto record = Run(HttpUrl(Serve(L"types/setup.exe", "abc")), scratch.Path());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Outcome::Completed, record->Result());
}

namespace {

struct NestedStart {
    std::wstring url, folder;
    int calls = 0;
    int result = -1;
    int incompleteSeen = -1;
};

void WINAPI StartAnotherOnCompletion(VARIANT path, VARIANT, void* context)
{
    VariantClear(&path);
    auto* nested = static_cast<NestedStart*>(context);
    if (nested->calls++ > 0)
        return;
    nested->result = Update_DownloadV2(testenv::TextVariant(nested->url), testenv::TextVariant(nested->folder), false);
    nested->incompleteSeen = g_downloadIncomplete.load();
}

}  // namespace

TEST_F(DownloadTest, ADownloadStartedFromOnDownloadCompleteIsRefusedAndStartsNothing)
{
    Serve(L"nested/other.exe", "other");
    NestedStart nested;
    nested.url = HttpUrl(L"/d/download/nested/other.exe?nested=1");
    nested.folder = scratch.Path();
    Set_OnDownloadComplete(&StartAnotherOnCompletion, &nested);
    RequestLog log;
    const auto record = Run(HttpUrl(Serve(L"nested/setup.exe", "setup")), scratch.Path());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Outcome::Completed, record->Result());
    EXPECT_EQ(1, nested.calls);
    EXPECT_EQ(0, nested.result) << "a download started while the guard is held";
    EXPECT_EQ(0, nested.incompleteSeen) << "the refused call touched the completed download's flag";
    EXPECT_EQ(record, g_lastDownload.Get());
    EXPECT_EQ(L"d/download/nested/setup.exe", g_settings.Get(&SettingsFields::m_downloadPath));
    EXPECT_EQ(scratch.File(L"setup.exe"), g_settings.Get(&SettingsFields::installFilePath));
    EXPECT_EQ(0, g_downloadIncomplete.load());
    EXPECT_TRUE(log.Matching("nested=1").empty());
    EXPECT_EQ(Names{L"setup.exe"}, FilesIn(scratch.Path()));
}

TEST_F(DownloadTest, ADownloadStoppedFromAnotherThreadEndsQuietlyAndIncomplete)
{
    // Ten seconds of body, a read's worth every quarter of a second.
    const std::string bytes = PatternBytes(200 * 20480, 7);
    const auto record = Start(HttpUrl(L"/b/trickle_ms=50;trickle_bytes=20480" + Serve(L"stop/setup.exe", bytes)),
                              scratch.Path());
    ASSERT_NE(nullptr, record);
    // Once the file has a first piece, the body is coming.
    ASSERT_TRUE(testenv::WaitUntil([&] { return testenv::ReadBytes(scratch.File(L"setup.exe")).size() > 0; }));
    std::thread stopper([&] { record->Cancel(); });
    stopper.join();
    ASSERT_TRUE(record->WaitForEnd(30000));
    EXPECT_EQ(Outcome::Cancelled, record->Result());
    EXPECT_EQ(Codes{}, Errors());
    EXPECT_EQ(0u, Completions().size());
    EXPECT_EQ(1, g_downloadIncomplete.load());
    EXPECT_LT(testenv::ReadBytes(scratch.File(L"setup.exe")).size(), bytes.size()) << "the partial file stays";
    ExpectRecordEmpty(g_downloadHandles);

    // Cancelling an ended download changes nothing.
    record->Cancel();
    EXPECT_EQ(Outcome::Cancelled, record->Result());
}

// A server that trickles 100 bytes a second: each read takes what has come,
// so Cancel ends the download between two reads, within the stop's bound,
// and the next download is taken at once.
TEST_F(DownloadTest, ATricklingDownloadEndsAtCancel)
{
    const std::string bytes = PatternBytes(6000, 8);
    const auto record = Start(HttpUrl(L"/b/trickle_ms=10" + Serve(L"trickle/setup.exe", bytes)), scratch.Path());
    ASSERT_NE(nullptr, record);
    // The bytes reach the file as they come.
    EXPECT_TRUE(testenv::WaitUntil([&] { return testenv::ReadBytes(scratch.File(L"setup.exe")).size() >= 100; }));
    const ULONGLONG cancelled = GetTickCount64();
    record->Cancel();
    EXPECT_TRUE(record->WaitForEnd(kDownloadCancelBoundMs)) << "the download went on after Cancel";
    EXPECT_TRUE(testenv::WaitUntil([] { return platform::RunningWorkers().empty(); }, kDownloadCancelBoundMs))
        << "the download's thread is still there";
    std::printf("the trickling download ended %llu ms after Cancel\n", GetTickCount64() - cancelled);
    EXPECT_EQ(Outcome::Cancelled, record->Result());
    EXPECT_EQ(Codes{}, Errors());
    EXPECT_TRUE(Completions().empty());

    const auto next = Run(HttpUrl(Serve(L"trickle/next.exe", "next")), scratch.Path());
    ASSERT_NE(nullptr, next) << "the next download was refused";
    EXPECT_EQ(Outcome::Completed, next->Result());
}

// A relative folder is taken from the current folder at the call, and the
// host hears of the file by its full path.
TEST_F(DownloadTest, ARelativeFolderIsMadeAFullPathAtTheCall)
{
    const std::wstring url = HttpUrl(Serve(L"relative/relative-setup.exe", "relative"));
    CreateDirectoryW(scratch.File(L"sub").c_str(), nullptr);
    CreateDirectoryW(scratch.File(L"sub\\dir").c_str(), nullptr);
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    const struct {
        const wchar_t* folder;
        std::wstring expected;
    } cases[] = {
        {L".", scratch.File(L"relative-setup.exe")},
        {L"sub\\dir", scratch.File(L"sub\\dir\\relative-setup.exe")},
        {L"sub\\dir\\..\\dir\\", scratch.File(L"sub\\dir\\relative-setup(0).exe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testenv::ToUtf8(c.folder));
        ASSERT_TRUE(SetCurrentDirectoryW(scratch.Path().c_str()));
        const auto record = Start(url, c.folder);
        // The host moves on at once; the download keeps the folder it meant.
        SetCurrentDirectoryW(before);
        ASSERT_NE(nullptr, record);
        ASSERT_TRUE(record->WaitForEnd(60000));
        EXPECT_EQ(Outcome::Completed, record->Result());
        EXPECT_EQ(c.expected, record->FilePath());
        ASSERT_FALSE(Completions().empty());
        EXPECT_EQ(c.expected, Completions().back().path);
        EXPECT_TRUE(testenv::FileExists(c.expected));
    }
    EXPECT_EQ(Codes{}, Errors());
}
