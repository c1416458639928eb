// The name a download is written under: the link's last part, refused
// unless it is a plain file name, and made unique in the folder without
// touching a file that is there.
#include "tests/engine/download/DownloadFixture.h"
#include "tests/support/RequestLog.h"
#include "engine/download/DownloadFileName.h"

using testenv::RequestLog;
using Outcome = DownloadRecord::Outcome;

struct NameCase {
    const char* name;
    std::wstring linkPath;  // after the host's "/"
    const char* requested;  // what the request's target would hold
    DWORD error;            // the one OnError code; 0: completed as setup.exe
};

class LinkName : public DownloadFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LinkName, IsAPlainFileNameOrRefusedBeforeTheRequest)
{
    const NameCase& c = GetParam();
    Serve(L"names/a/b/setup.exe", "named");
    RequestLog log;
    const auto record = Run(L"http://localhost:" + PortText(L"VT_HTTP_PORT") + L"/" + c.linkPath, scratch.Path());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(c.error ? Codes{c.error} : Codes{}, Errors());
    if (c.error == ERROR_INVALID_NAME) {
        EXPECT_TRUE(log.Matching(c.requested).empty()) << "a request was made for a refused name";
        EXPECT_FALSE(testenv::FileExists(testenv::TempFolder() + L"x.exe"));
        EXPECT_EQ(L"", record->FilePath());
    } else {
        EXPECT_EQ(1u, log.Matching(c.requested).size());
    }
    if (c.error) {
        EXPECT_EQ(Outcome::Failed, record->Result());
        EXPECT_EQ(Names{}, FilesIn(scratch.Path()));
    } else {
        EXPECT_EQ(Outcome::Completed, record->Result());
        EXPECT_EQ(Names{L"setup.exe"}, FilesIn(scratch.Path()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, LinkName,
    ::testing::Values(
        NameCase{"LastPartOfAPath", L"d/download/names/a/b/setup.exe", "/download/names/a/b/setup.exe", 0},
        // The name passes; the server has nothing there.
        NameCase{"NoSlash", L"download-noslash-setup.exe", "/download-noslash-setup.exe", 404},
        NameCase{"Query", L"d/download/names/download.php?id=5", "/download/names/", ERROR_INVALID_NAME},
        NameCase{"Backslashes", L"d/download/names/a/..\\..\\x.exe", "/download/names/", ERROR_INVALID_NAME},
        NameCase{"Device", L"d/download/names/NUL", "/download/names/", ERROR_INVALID_NAME},
        NameCase{"DeviceWithExtension", L"d/download/names/COM1.txt", "/download/names/", ERROR_INVALID_NAME},
        NameCase{"NothingAfterTheSlash", L"d/download/names/a/", "/download/names/", ERROR_INVALID_NAME},
        NameCase{"ControlCharacter", L"d/download/names/set\x01up.exe", "/download/names/", ERROR_INVALID_NAME}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(PlainFileName, RefusesWhatTheSystemWouldReadAsSomethingElse)
{
    for (const wchar_t* name : {L"setup.exe", L"Setup 1.2.exe", L"x", L"a.b.c", L"con1.exe", L"COM10", L"nul_x",
                                L"lpt.exe", L"%41.exe", L"\u00E9t\u00E9.exe"})
        EXPECT_TRUE(IsPlainFileName(name)) << testenv::ToUtf8(name);
    for (const wchar_t* name : {L"", L".", L"..", L"a..b", L"con", L"Aux.txt", L"nul.tar.gz", L"NUL .txt", L"lpt9",
                                L"COM0", L"com\u00B9", L"CONOUT$", L"a:b", L"a*", L"a\"b", L"a<b", L"a>b", L"a|b",
                                L"a/b", L"a\\b", L"a\tb", L"a\x7F", L"a\x9F", L"setup.exe.", L"setup.exe "})
        EXPECT_FALSE(IsPlainFileName(name)) << testenv::ToUtf8(name);
}

struct UniqueCase {
    const char* name;
    const wchar_t* served;  // the file name in the link
    Names present;          // files in the folder before the download
    bool lockFirst;         // the first of them is held open without sharing
    const wchar_t* expected;
};

class UniqueName : public DownloadFixture, public ::testing::WithParamInterface<UniqueCase> {};

TEST_P(UniqueName, IsClaimedWithoutTouchingTheFilesThere)
{
    const UniqueCase& c = GetParam();
    const std::string bytes = PatternBytes(20000, 8);
    const std::wstring url = HttpUrl(Serve(std::wstring(L"unique/") + c.served, bytes));
    for (const std::wstring& name : c.present)
        testenv::WriteBytes(scratch.File(name), "old " + testenv::ToUtf8(name));
    platform::UniqueHandle lock;
    if (c.lockFirst) {
        lock.Reset(CreateFileW(scratch.File(c.present[0]).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock.Valid());
    }
    const auto record = Run(url, scratch.Path());
    lock.Reset();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(Outcome::Completed, record->Result());
    EXPECT_EQ(scratch.File(c.expected), record->FilePath());
    EXPECT_TRUE(testenv::ReadBytes(scratch.File(c.expected)) == bytes);
    for (const std::wstring& name : c.present)
        EXPECT_EQ("old " + testenv::ToUtf8(name), testenv::ReadBytes(scratch.File(name))) << testenv::ToUtf8(name);
    EXPECT_EQ(c.present.size() + 1, FilesIn(scratch.Path()).size());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UniqueName,
    ::testing::Values(UniqueCase{"Free", L"setup.exe", {}, false, L"setup.exe"},
                      UniqueCase{"NameTaken", L"setup.exe", {L"setup.exe"}, false, L"setup(0).exe"},
                      UniqueCase{"TwoTaken", L"setup.exe", {L"setup.exe", L"setup(0).exe"}, false, L"setup(1).exe"},
                      UniqueCase{"OnlyTheSecondTaken", L"setup.exe", {L"setup(0).exe"}, false, L"setup.exe"},
                      UniqueCase{"LockedIsSkipped", L"setup.exe", {L"setup.exe"}, true, L"setup(0).exe"},
                      UniqueCase{"NoExtension", L"setup", {L"setup"}, false, L"setup(0)"},
                      UniqueCase{"ElevenTaken", L"setup.exe",
                                 {L"setup.exe", L"setup(0).exe", L"setup(1).exe", L"setup(2).exe", L"setup(3).exe",
                                  L"setup(4).exe", L"setup(5).exe", L"setup(6).exe", L"setup(7).exe",
                                  L"setup(8).exe", L"setup(9).exe"},
                                 false, L"setup(10).exe"}),
    [](const ::testing::TestParamInfo<UniqueCase>& info) { return info.param.name; });
