// Settings.xml: what is written, what is read back, and what survives
// failures.
#include <climits>
#include <ostream>
#include <vector>
#include <windows.h>

#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/settings/LibSettings.h"
#include "platform/WorkerThread.h"

using testenv::ReadBytes;

namespace {

bool IsUserId(const std::wstring& id)
{
    if (id.size() != 36)
        return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const wchar_t c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != L'-')
                return false;
        } else if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) {
            return false;
        }
    }
    return true;
}

// Every persisted field set to something unusual.
SettingsFields UnusualFields()
{
    SettingsFields f;
    f.ProductName = L"Tom & Jerry <Pro> \"Edition\" \u00e9\u4e2d\U0001F600";
    f.installFilePath = L"C:\\Program Files\\\u0416\u0443\u043a\\setup (1).exe";
    f.installFilePathParams = L"/S /D=\"C:\\x y\" <&>";
    f.isRunInstall = true;
    f.HowToInstallGUI = false;
    f.HowToInstall2 = false;
    f.UserID = L"0A1B2C3D-0000-1111-2222-333344445555";
    f.isShowNewVersionDlg = true;
    f.isSendStats = false;
    f.isEraseSkippedVer = false;
    f.VisibleButtons = INT_MIN;
    f.lang = L"1049";
    f.manualCheckLater = true;
    f.timerUpdate = CHECK_MONTHLY;
    f.m_timerUpdateVal = {65535, 12, 6, 31, 23, 59, 59, 999};
    f.proxy.Type = PROXY_SOCKS4;
    f.proxy.Ip = L"proxy.example.org";
    f.proxy.Port = L"3128";
    f.proxy.Login = L"\u00fcser";
    f.proxy.Pass = L"s3cr\u00e9t&<pass>";
    return f;
}

void ExpectPersistedEqual(const SettingsFields& a, const SettingsFields& b)
{
    EXPECT_EQ(a.ProductName, b.ProductName);
    EXPECT_EQ(a.installFilePath, b.installFilePath);
    EXPECT_EQ(a.installFilePathParams, b.installFilePathParams);
    EXPECT_EQ(a.isRunInstall, b.isRunInstall);
    EXPECT_EQ(a.HowToInstallGUI, b.HowToInstallGUI);
    EXPECT_EQ(a.HowToInstall2, b.HowToInstall2);
    EXPECT_EQ(a.UserID, b.UserID);
    EXPECT_EQ(a.isShowNewVersionDlg, b.isShowNewVersionDlg);
    EXPECT_EQ(a.isSendStats, b.isSendStats);
    EXPECT_EQ(a.isEraseSkippedVer, b.isEraseSkippedVer);
    EXPECT_EQ(a.VisibleButtons, b.VisibleButtons);
    EXPECT_EQ(a.lang, b.lang);
    EXPECT_EQ(a.manualCheckLater, b.manualCheckLater);
    EXPECT_EQ(a.timerUpdate, b.timerUpdate);
    EXPECT_EQ(0, memcmp(&a.m_timerUpdateVal, &b.m_timerUpdateVal, sizeof(SYSTEMTIME)));
    EXPECT_EQ(a.proxy.Type, b.proxy.Type);
    EXPECT_EQ(a.proxy.Ip, b.proxy.Ip);
    EXPECT_EQ(a.proxy.Port, b.proxy.Port);
    EXPECT_EQ(a.proxy.Login, b.proxy.Login);
    EXPECT_EQ(a.proxy.Pass, b.proxy.Pass);
}

void SetPersisted(const SettingsFields& from)
{
    g_settings.Modify([&from](SettingsFields& f) {
        const SettingsFields keep = f;
        f = from;
        f.m_settingsPath = keep.m_settingsPath;
    });
}

}  // namespace

using SettingsFileTest = SettingsFixture;

TEST_F(SettingsFileTest, EveryPersistedFieldSurvivesARoundTrip)
{
    const SettingsFields written = UnusualFields();
    SetPersisted(written);
    ASSERT_EQ(S_OK, g_settings.Save());

    SetPersisted(SettingsFields());
    EXPECT_EQ(0, g_settings.Load());
    ExpectPersistedEqual(written, g_settings.Snapshot());

    // The largest positive integer and the other extremes come back too.
    SettingsFields other = written;
    other.VisibleButtons = INT_MAX;
    other.timerUpdate = CHECK_NO;
    other.m_timerUpdateVal = {0, 0, 0, 0, 0, 0, 0, 0};
    other.proxy.Type = PROXY_NONE;
    other.proxy.Pass.clear();
    other.ProductName.clear();
    SetPersisted(other);
    ASSERT_EQ(S_OK, g_settings.Save());
    SetPersisted(written);
    g_settings.Load();
    ExpectPersistedEqual(other, g_settings.Snapshot());
}

TEST_F(SettingsFileTest, ElementsAreWrittenInTheirOrderUnderTheRoot)
{
    SetPersisted(UnusualFields());
    ASSERT_EQ(S_OK, g_settings.Save());
    const std::string text = ReadBytes(settingsPath);
    const char* order[] = {"<Settings>", "<ProductName>", "<installFilePath>", "<installFilePathParams>",
                           "<isRunInstall>1<", "<HowToInstallGUI>0<", "<HowToInstall2>0<", "<UserID>",
                           "<isShowNewVersionDlg>1<", "<isSendStats>0<", "<isEraseSkippedVer>0<",
                           "<VisibleButtons>-2147483648<", "<lang>1049<", "<manualCheckLater>1<",
                           "<timerUpdate>4<", "<m_timerUpdateVal><Day>31<", "<DayOfWeek>6<", "<Hour>23<",
                           "<Milliseconds>999<", "<Minute>59<", "<Month>12<", "<Second>59<", "<Year>65535<",
                           "<proxy><Type>3<", "<Ip>proxy.example.org<", "<Port>3128<", "<Login>", "<Pass>"};
    size_t at = 0;
    for (const char* piece : order) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(std::string::npos, found) << piece << " missing or out of order in " << text;
        at = found;
    }
    EXPECT_EQ(0u, text.find("<?xml version='1.0' encoding='utf-8'?>")) << text;
    EXPECT_TRUE(testenv::XmlFileHasRoot(settingsPath, L"Settings"));
}

TEST_F(SettingsFileTest, TheProxyPasswordIsNeverStoredInClear)
{
    SettingsFields f = UnusualFields();
    f.proxy.Pass = L"VeryVisiblePassword42";
    SetPersisted(f);
    ASSERT_EQ(S_OK, g_settings.Save());
    const std::string text = ReadBytes(settingsPath);
    EXPECT_EQ(std::string::npos, text.find("VeryVisiblePassword42"));
    EXPECT_EQ(std::string::npos, text.find("<Pass></Pass>")) << "the password was dropped";
    EXPECT_EQ(std::string::npos, text.find("<Pass/>")) << "the password was dropped";
}

TEST_F(SettingsFileTest, AClearPasswordFromAnOlderFileIsReadAndWrittenProtected)
{
    WriteSettings("<proxy><Type>1</Type><Ip>10.0.0.1</Ip><Port>8080</Port><Login>bob</Login>"
                  "<Pass>OldClearPassword</Pass></proxy>");
    g_settings.Load();
    EXPECT_EQ(L"OldClearPassword", g_settings.GetProxyPassword());
    EXPECT_EQ(L"bob", g_settings.GetProxyLogin());

    ASSERT_EQ(S_OK, g_settings.Save());
    EXPECT_EQ(std::string::npos, ReadBytes(settingsPath).find("OldClearPassword"));
    g_settings.Set(&SettingsFields::proxy, ProxySettings());
    g_settings.Load();
    EXPECT_EQ(L"OldClearPassword", g_settings.GetProxyPassword());
}

struct UnloadableFile {
    const char* name;
    const char* bytes;
};

class SettingsFileDoesNotLoad : public SettingsFixture, public ::testing::WithParamInterface<UnloadableFile> {};

TEST_P(SettingsFileDoesNotLoad, GivesDefaultsAndANewUserIdAndWritesNothing)
{
    if (GetParam().bytes)
        testenv::WriteBytes(settingsPath, GetParam().bytes);
    SetPersisted(UnusualFields());

    EXPECT_EQ(0, g_settings.Load());
    const SettingsFields f = g_settings.Snapshot();
    EXPECT_TRUE(IsUserId(f.UserID)) << testenv::ToUtf8(f.UserID);
    EXPECT_EQ(CHECK_ON_LAUNCH, f.timerUpdate);
    EXPECT_TRUE(f.lang.empty());
    EXPECT_TRUE(f.ProductName.empty());
    EXPECT_TRUE(f.isEraseSkippedVer && f.isSendStats && f.HowToInstallGUI);
    EXPECT_FALSE(f.isShowNewVersionDlg || f.manualCheckLater);
    EXPECT_EQ(0, f.VisibleButtons);
    EXPECT_EQ(PROXY_NONE, f.proxy.Type);
    EXPECT_TRUE(f.proxy.Ip.empty() && f.proxy.Pass.empty());
    // The run-time state and the prepared installation are not preferences:
    // the installation keeps the way it was prepared to run.
    EXPECT_TRUE(f.isRunInstall);
    EXPECT_EQ(UnusualFields().installFilePath, f.installFilePath);
    EXPECT_EQ(UnusualFields().installFilePathParams, f.installFilePathParams);
    EXPECT_FALSE(f.HowToInstall2);

    bool exists = false;
    const std::string after = ReadBytes(settingsPath, &exists);
    EXPECT_EQ(GetParam().bytes != nullptr, exists);
    if (GetParam().bytes) {
        EXPECT_EQ(GetParam().bytes, after);
    }

    const std::wstring first = f.UserID;
    g_settings.Load();
    EXPECT_NE(first, g_settings.Get(&SettingsFields::UserID));
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFileDoesNotLoad,
                         ::testing::Values(UnloadableFile{"Missing", nullptr}, UnloadableFile{"Empty", ""},
                                           UnloadableFile{"Malformed", "<Settings><lang>1031</Settings>"},
                                           UnloadableFile{"NotXml", "lang=1031"}),
                         [](const ::testing::TestParamInfo<UnloadableFile>& info) { return info.param.name; });

struct ReadCase {
    const char* name;
    const char* children;
    const char* root;
    // What the fields are after the load, given the fields before it.
    void (*expect)(const SettingsFields& before, const SettingsFields& after);
};

class SettingsFileReads : public SettingsFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsFileReads, AsTheValueRulesSay)
{
    SettingsFields before;
    before.timerUpdate = CHECK_WEEKLY;
    before.proxy.Type = PROXY_HTTPS;
    before.ProductName = L"Before";
    before.UserID = L"before-id";
    before.isSendStats = false;
    SetPersisted(before);
    WriteSettings(GetParam().children, GetParam().root ? GetParam().root : "Settings");
    g_settings.Load();
    GetParam().expect(before, g_settings.Snapshot());
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsFileReads,
    ::testing::Values(
        ReadCase{"OnlyTheRootLeavesEverything", "", nullptr,
                 [](const SettingsFields& b, const SettingsFields& a) { ExpectPersistedEqual(b, a); }},
        ReadCase{"AnotherRootIsIgnored", "<ProductName>X</ProductName><timerUpdate>2</timerUpdate>", "Config",
                 [](const SettingsFields& b, const SettingsFields& a) { ExpectPersistedEqual(b, a); }},
        ReadCase{"NamesAreCaseSensitive", "<userid>lower</userid><productname>x</productname>", nullptr,
                 [](const SettingsFields& b, const SettingsFields& a) { ExpectPersistedEqual(b, a); }},
        ReadCase{"FrequencySevenIsRefused", "<timerUpdate>7</timerUpdate>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(CHECK_WEEKLY, a.timerUpdate); }},
        ReadCase{"NegativeFrequencyIsRefused", "<timerUpdate>-1</timerUpdate>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(CHECK_WEEKLY, a.timerUpdate); }},
        ReadCase{"FrequencyTwoIsTaken", "<timerUpdate>2</timerUpdate>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(CHECK_DAILY, a.timerUpdate); }},
        ReadCase{"EmptyFrequencyIsNo", "<timerUpdate></timerUpdate>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(CHECK_NO, a.timerUpdate); }},
        ReadCase{"WordFrequencyIsNo", "<timerUpdate>daily</timerUpdate>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(CHECK_NO, a.timerUpdate); }},
        ReadCase{"ProxyTypeThreeIsTaken", "<proxy><Type>3</Type></proxy>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(PROXY_SOCKS4, a.proxy.Type); }},
        ReadCase{"ProxyTypeFourIsRefused", "<proxy><Type>4</Type></proxy>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(PROXY_HTTPS, a.proxy.Type); }},
        ReadCase{"FlagTwoIsSet", "<isSendStats>2</isSendStats>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_TRUE(a.isSendStats); }},
        ReadCase{"FlagMinusOneIsSet", "<isSendStats>-1</isSendStats>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_TRUE(a.isSendStats); }},
        ReadCase{"EmptyFlagIsClear", "<HowToInstall2></HowToInstall2>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_FALSE(a.HowToInstall2); }},
        ReadCase{"WordFlagIsClear", "<HowToInstallGUI>yes</HowToInstallGUI>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_FALSE(a.HowToInstallGUI); }},
        ReadCase{"YearKeepsItsLow16Bits", "<m_timerUpdateVal><Year>65536</Year><Month>13</Month></m_timerUpdateVal>",
                 nullptr,
                 [](const SettingsFields&, const SettingsFields& a) {
                     EXPECT_EQ(0, a.m_timerUpdateVal.wYear);
                     EXPECT_EQ(13, a.m_timerUpdateVal.wMonth);
                 }},
        ReadCase{"TheFirstOfTwoUserIdsCounts", "<UserID>first</UserID><UserID>second</UserID>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) { EXPECT_EQ(L"first", a.UserID); }},
        ReadCase{"AMissingUserIdMakesNoNewOne", "<lang>1031</lang>", nullptr,
                 [](const SettingsFields&, const SettingsFields& a) {
                     EXPECT_EQ(L"before-id", a.UserID);
                     EXPECT_EQ(L"1031", a.lang);
                 }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST_F(SettingsFileTest, AFailedSaveLeavesTheOldFileByteForByte)
{
    SetPersisted(UnusualFields());
    ASSERT_EQ(S_OK, g_settings.Save());
    const std::string before = ReadBytes(settingsPath);
    g_settings.Set(&SettingsFields::ProductName, WString(L"Changed"));

    // Held open by someone else without sharing: the replacement cannot go
    // through.
    {
        HANDLE held = CreateFileW(settingsPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        EXPECT_TRUE(FAILED(g_settings.Save()));
        CloseHandle(held);
    }
    EXPECT_EQ(before, ReadBytes(settingsPath));

    // Marked read-only.
    ASSERT_TRUE(SetFileAttributesW(settingsPath.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(FAILED(g_settings.Save()));
    SetFileAttributesW(settingsPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(before, ReadBytes(settingsPath));

    // No stray temporary files are left beside it.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((testenv::DataFolder() + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
}

TEST_F(SettingsFileTest, ASaveIntoAMissingFolderFailsAndWritesNothing)
{
    const std::wstring missing = testenv::DataFolder() + L"\\no-such-folder\\Settings.xml";
    g_settings.Set(&SettingsFields::m_settingsPath, missing);
    EXPECT_TRUE(FAILED(g_settings.Save()));
    EXPECT_FALSE(testenv::FileExists(missing));
}

struct UnreadableAtLoad {
    const char* name;
    DWORD access;  // how another program holds the file during the load (0: not held)
    DWORD share;
    bool declaresDocumentType;
};

void PrintTo(const UnreadableAtLoad& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsFileUnreadableAtLoad : public SettingsFixture,
                                     public ::testing::WithParamInterface<UnreadableAtLoad> {};

// A file that cannot be read is never taken for a missing or malformed one:
// the defaults that stand in for it in memory never replace it.
TEST_P(SettingsFileUnreadableAtLoad, IsNeverReplacedByDefaults)
{
    const UnreadableAtLoad& c = GetParam();
    SetPersisted(UnusualFields());
    ASSERT_EQ(S_OK, g_settings.Save());
    if (c.declaresDocumentType) {
        const std::wstring markerFile = testenv::DataFile(L"settings-marker.txt");
        testenv::WriteBytes(markerFile, "MarkerFromALocalFile");
        std::string bytes = ReadBytes(settingsPath);
        const size_t root = bytes.find("<Settings>");
        ASSERT_NE(std::string::npos, root);
        bytes.insert(root, "<!DOCTYPE Settings [<!ENTITY inner 'InternalEntityText'><!ENTITY outer SYSTEM '" +
                               testenv::ToUtf8(markerFile) + "'>]>");
        const size_t name = bytes.find("<ProductName>") + 13;
        bytes.insert(name, "&inner;&outer;");
        testenv::WriteBytes(settingsPath, bytes);
    }
    const std::string before = ReadBytes(settingsPath);

    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.access) {
        held = CreateFileW(settingsPath.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
    }
    g_settings.Load();
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    const WString productName = g_settings.GetProductName();
    EXPECT_EQ(WString::npos, productName.find(L"Marker")) << testenv::ToUtf8(productName);
    EXPECT_EQ(WString::npos, productName.find(L"InternalEntityText")) << testenv::ToUtf8(productName);

    EXPECT_TRUE(FAILED(g_settings.Save()));
    EXPECT_EQ(before, ReadBytes(settingsPath));
    if (c.declaresDocumentType)
        return;

    // Once it reads again, everything is back.
    g_settings.Load();
    ExpectPersistedEqual(UnusualFields(), g_settings.Snapshot());
    EXPECT_EQ(S_OK, g_settings.Save());
}

INSTANTIATE_TEST_SUITE_P(
    Holders, SettingsFileUnreadableAtLoad,
    ::testing::Values(UnreadableAtLoad{"HeldWithoutSharing", GENERIC_READ, 0, false},
                      // Someone writing it in place: what can be read may be half of it.
                      UnreadableAtLoad{"WrittenInPlace", GENERIC_WRITE, FILE_SHARE_READ, false},
                      UnreadableAtLoad{"WrittenSharingAll", GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
                      UnreadableAtLoad{"DeclaresADocumentType", 0, 0, true}),
    [](const ::testing::TestParamInfo<UnreadableAtLoad>& info) { return info.param.name; });

TEST_F(SettingsFileTest, ASaveOfATextXmlCannotCarryLeavesTheOldFile)
{
    SetPersisted(UnusualFields());
    ASSERT_EQ(S_OK, g_settings.Save());
    const std::string before = ReadBytes(settingsPath);
    for (const wchar_t* text : {L"\xFFFE", L"\xFFFF"}) {
        g_settings.Set(&SettingsFields::ProductName, WString(text));
        EXPECT_TRUE(FAILED(g_settings.Save())) << testenv::ToUtf8(text);
        EXPECT_EQ(before, ReadBytes(settingsPath));
    }
    g_settings.Load();
    ExpectPersistedEqual(UnusualFields(), g_settings.Snapshot());
}

TEST_F(SettingsFileTest, LoadingLeavesTheRunTimeStateThatOtherThreadsSet)
{
    SetPersisted(UnusualFields());
    ASSERT_EQ(S_OK, g_settings.Save());
    volatile LONG stop = 0;
    volatile LONG rolledBack = 0;
    // Sets the installed version and the manifest's parts again and again,
    // and checks right after each change that it is still there.
    auto writer = platform::WorkerThread::Start([&] {
        for (int n = 1; !stop; ++n) {
            const WString text = std::to_wstring(n);
            g_settings.Modify([&](SettingsFields& f) {
                f.m_installedVersion = text;
                f.m_manifestHost = text;
                f.m_newVersion = text;
            });
            const SettingsFields now = g_settings.Snapshot();
            if (now.m_installedVersion != text || now.m_manifestHost != text || now.m_newVersion != text)
                InterlockedIncrement(&rolledBack);
        }
        return DWORD(0);
    });
    for (int i = 0; i < 100; ++i)
        g_settings.Load();
    InterlockedExchange(&stop, 1);
    ASSERT_TRUE(writer->Wait(10000));
    EXPECT_EQ(0, rolledBack);
    ExpectPersistedEqual(UnusualFields(), g_settings.Snapshot());
}

TEST_F(SettingsFileTest, SettersAndSavesOnManyThreadsNeverTearTheFile)
{
    SetPersisted(UnusualFields());
    volatile LONG stop = 0;
    volatile LONG badFiles = 0;
    volatile LONG goodSaves = 0;
    std::vector<std::shared_ptr<platform::WorkerThread>> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(platform::WorkerThread::Start([&stop, i] {
            for (int n = 0; !stop; ++n) {
                const WString text(static_cast<size_t>(n % 300), static_cast<wchar_t>(L'a' + i));
                g_settings.Set(&SettingsFields::ProductName, text);
                g_settings.Modify([&](SettingsFields& f) {
                    f.proxy.Ip = text;
                    f.proxy.Pass = text + L"pw";
                    f.lang = std::to_wstring(n);
                });
                g_settings.Set(&SettingsFields::timerUpdate, n % 5);
            }
            return DWORD(0);
        }));
    }
    for (int i = 0; i < 3; ++i) {
        threads.push_back(platform::WorkerThread::Start([&] {
            testenv::ComScope threadCom;
            for (int n = 0; n < 25; ++n) {
                if (g_settings.Save() == S_OK)
                    InterlockedIncrement(&goodSaves);
                // A file that is there must be whole. (Wine's replacing move
                // may leave a moment without any file, which is no tear.)
                bool exists = false;
                const std::string bytes = ReadBytes(settingsPath, &exists);
                if (exists && !testenv::XmlTextHasRoot(bytes, L"Settings"))
                    InterlockedIncrement(&badFiles);
            }
            return DWORD(0);
        }));
    }
    for (size_t i = 3; i < threads.size(); ++i)
        ASSERT_TRUE(threads[i]->Wait(120000));
    InterlockedExchange(&stop, 1);
    for (auto& thread : threads)
        ASSERT_TRUE(thread->Wait(10000));

    EXPECT_EQ(0, badFiles);
    EXPECT_GT(goodSaves, 0);
    // Each save wrote one snapshot: the address and the password that were
    // set together are stored together.
    g_settings.Load();
    const ProxySettings proxy = g_settings.Get(&SettingsFields::proxy);
    EXPECT_EQ(proxy.Ip + L"pw", proxy.Pass);
}
