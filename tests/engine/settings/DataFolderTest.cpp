// The data folder when the common application-data folder cannot be found:
// no place for the files, every read and write of them fails, and nothing
// is written anywhere else (the root of the current drive, the current
// folder).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>
#include <windows.h>

#include "tests/support/TestEnv.h"
#include "engine/settings/DataFolder.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/SkippedVersions.h"
#include "engine/stores/Statistics.h"

namespace {

HRESULT NotFound(platform::WString&)
{
    return E_FAIL;
}
// Found, but not a full path: as good as none.
HRESULT Empty(platform::WString& folder)
{
    folder.clear();
    return S_OK;
}
HRESULT Relative(platform::WString& folder)
{
    folder = L"ProgramData";
    return S_OK;
}

struct Answer {
    const char* name;
    CommonDataFolderQuery query;
};

void PrintTo(const Answer& a, std::ostream* out)
{
    *out << a.name;
}

// Where a data folder built from an empty or relative path would land: the
// root of the current drive (or C:) and the current folder.
const wchar_t* const kStrayBases[] = {L"", L"C:", L"ProgramData"};
const wchar_t kHost[] = L"data_folder_test.exe";

class WithoutCommonDataFolder : public ::testing::TestWithParam<Answer> {
protected:
    void SetUp() override
    {
        for (const wchar_t* base : kStrayBases)
            ASSERT_FALSE(testenv::FileExists(std::wstring(base) + L"\\Vantrel")) << "there before the test";
        ASSERT_FALSE(testenv::FileExists(L"ProgramData"));
        m_previous = ReplaceCommonDataFolderQuery(GetParam().query);
    }
    void TearDown() override
    {
        ReplaceCommonDataFolderQuery(m_previous);
        for (const wchar_t* base : kStrayBases) {
            const std::wstring vantrel = std::wstring(base) + L"\\Vantrel";
            EXPECT_FALSE(testenv::FileExists(vantrel)) << testenv::ToUtf8(vantrel) << " was written";
            // What a failing run left: the next run starts clean.
            const std::wstring folder = vantrel + L"\\" + kHost;
            for (const wchar_t* file : {L"\\Settings.xml", L"\\SkippedVersions.xml", L"\\Statistics.xml"})
                DeleteFileW((folder + file).c_str());
            RemoveDirectoryW(folder.c_str());
            RemoveDirectoryW(vantrel.c_str());
        }
        RemoveDirectoryW(L"ProgramData");
    }

    testenv::ComScope com;
    CommonDataFolderQuery m_previous = nullptr;
};

}  // namespace

TEST_P(WithoutCommonDataFolder, TheFilesHaveNoPlaceAndEveryUseOfThemFails)
{
    EXPECT_EQ(L"", DataFilePath(L"Settings.xml"));

    CLibSkippedVersions skipped;
    EXPECT_TRUE(FAILED(skipped.Add(L"1.0")));
    EXPECT_TRUE(FAILED(skipped.Clear()));
    std::vector<platform::WString> versions{L"kept"};
    EXPECT_TRUE(FAILED(skipped.Read(versions)));
    EXPECT_EQ(std::vector<platform::WString>{L"kept"}, versions);

    CLibStatistics statistics;
    EXPECT_FALSE(statistics.AddRecord(L"tag", L"value"));
    EXPECT_TRUE(FAILED(statistics.ResetFile()));

    CLibSettings settings;
    EXPECT_EQ(L"", settings.Get(&SettingsFields::m_settingsPath));
    settings.Set(&SettingsFields::ProductName, platform::WString(L"Product"));
    EXPECT_TRUE(FAILED(settings.Save()));
    EXPECT_EQ(0, settings.Load());
    EXPECT_EQ(36u, settings.Get(&SettingsFields::UserID).size()) << "no defaults after the load";
}

INSTANTIATE_TEST_SUITE_P(Answers, WithoutCommonDataFolder,
                         ::testing::Values(Answer{"NotFound", &NotFound}, Answer{"Empty", &Empty},
                                           Answer{"Relative", &Relative}),
                         [](const ::testing::TestParamInfo<Answer>& info) { return info.param.name; });

TEST(DataFolder, IsTheCommonDataFolderThenVantrelThenTheHostsFileName)
{
    EXPECT_EQ(testenv::DataFolder() + L"\\Settings.xml", DataFilePath(L"Settings.xml"));
}
