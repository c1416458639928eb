// The two stores as a host meets them through the DLL: what loading does to
// their files (creates missing ones, never touches existing or busy ones,
// needs no COM), records kept across unloading and loading again, and the
// user id before Update_Init.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

#include "tests/engine/stores/StoreFileReader.h"
#include "tests/support/TestEnv.h"
#include "include/VantrelUpdate.h"

using storefiles::ParseStoreFile;
using storefiles::Record;
using testenv::ReadBytes;
using testenv::TextVariant;
using testenv::WriteBytes;
using Records = std::vector<Record>;
using Texts = std::vector<std::wstring>;

namespace {

// VantrelUpdate.dll loaded for the scope, with the exports these tests call.
class Library {
public:
    Library() : m_module(LoadLibraryW(L"VantrelUpdate.dll"))
    {
        if (!m_module)
            return;
        Find(init, "Update_Init");
        Find(statsAdd, "Stats_Add");
        Find(statsUserId, "Stats_UserID");
        Find(addSkipped, "Update_AddLostOfSkippedVersions");
        Find(getSkipped, "Update_GetLostOfSkippedVersions");
    }
    ~Library()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return m_module && init && statsAdd && statsUserId && addSkipped && getSkipped; }
    Texts Skipped()
    {
        SAFEARRAY* list = nullptr;
        getSkipped(&list);
        const Texts texts = storefiles::ArrayTexts(list);
        if (list)
            SafeArrayDestroy(list);
        return texts;
    }

    decltype(&Update_Init) init = nullptr;
    decltype(&Stats_Add) statsAdd = nullptr;
    decltype(&Stats_UserID) statsUserId = nullptr;
    decltype(&Update_AddLostOfSkippedVersions) addSkipped = nullptr;
    decltype(&Update_GetLostOfSkippedVersions) getSkipped = nullptr;

private:
    template <typename Function>
    void Find(Function& out, const char* name)
    {
        out = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    HMODULE m_module;
};

class StoreLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(nullptr, GetModuleHandleW(L"VantrelUpdate.dll"));
        RemoveAll();
    }
    void TearDown() override { RemoveAll(); }
    void RemoveAll()
    {
        testenv::RemoveFile(statistics);
        testenv::RemoveFile(skipped);
        testenv::RemoveFile(testenv::DataFile(L"Settings.xml"));
    }
    Records StatisticsOnDisk() { return ParseStoreFile(statistics, L"Statistics").records; }
    Texts SkippedOnDisk() { return ParseStoreFile(skipped, L"SkippedVersions").texts; }

    const std::wstring statistics = testenv::DataFile(L"Statistics.xml");
    const std::wstring skipped = testenv::DataFile(L"SkippedVersions.xml");
};

const char kStatisticsWithRecords[] =
    "<?xml version='1.0' encoding='utf-8'?><Statistics><Node><tag>a</tag><val>1</val></Node></Statistics>";
const char kSkippedWithVersions[] =
    "<?xml version='1.0' encoding='utf-8'?><SkippedVersions><ver>1.0</ver></SkippedVersions>";

}  // namespace

// The loading thread has no COM here: loading must not need it.
TEST_F(StoreLoad, AFirstLoadCreatesTheFolderAndBothEmptyFiles)
{
    RemoveDirectoryW(testenv::DataFolder().c_str());  // empty now: the first run on this machine
    ASSERT_FALSE(testenv::FileExists(testenv::DataFolder()));
    {
        Library library;
        ASSERT_TRUE(library.Loaded());
        EXPECT_TRUE(testenv::FileExists(testenv::DataFolder()));
    }
    const storefiles::ParsedFile stats = ParseStoreFile(statistics, L"Statistics");
    const storefiles::ParsedFile versions = ParseStoreFile(skipped, L"SkippedVersions");
    EXPECT_TRUE(stats.loaded);
    EXPECT_TRUE(stats.children.empty());
    EXPECT_TRUE(versions.loaded);
    EXPECT_TRUE(versions.children.empty());
}

TEST_F(StoreLoad, ExistingFilesAreLeftAsTheyAre)
{
    // Whatever they hold, broken or foreign, loading does not rewrite them.
    const std::string contents[] = {"not xml", "<?xml version='1.0'?><Other/>", kStatisticsWithRecords, ""};
    for (const std::string& content : contents) {
        WriteBytes(statistics, content);
        WriteBytes(skipped, content);
        { Library library; ASSERT_TRUE(library.Loaded()); }
        bool exists = false;
        EXPECT_EQ(content, ReadBytes(statistics, &exists));
        EXPECT_TRUE(exists);
        EXPECT_EQ(content, ReadBytes(skipped, &exists));
        EXPECT_TRUE(exists);
    }
}

TEST_F(StoreLoad, FilesHeldOpenByAnotherProgramAreNotWiped)
{
    // Without sharing; and sharing only deletion, which leaves the files
    // unreadable but replaceable.
    for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_DELETE}}) {
        WriteBytes(statistics, kStatisticsWithRecords);
        WriteBytes(skipped, kSkippedWithVersions);
        {
            storefiles::HeldFile heldStatistics(statistics, GENERIC_READ | GENERIC_WRITE, share);
            storefiles::HeldFile heldSkipped(skipped, GENERIC_READ | GENERIC_WRITE, share);
            ASSERT_TRUE(heldStatistics.Held() && heldSkipped.Held());
            Library library;
            ASSERT_TRUE(library.Loaded());
            // Busy: the operations fail instead of replacing the files.
            EXPECT_FALSE(library.statsAdd(TextVariant(L"b"), TextVariant(L"2"))) << "share " << share;
            EXPECT_FALSE(library.addSkipped(TextVariant(L"2.0"))) << "share " << share;
            EXPECT_EQ(Texts{}, library.Skipped());
        }
        EXPECT_EQ(kStatisticsWithRecords, ReadBytes(statistics)) << "share " << share;
        EXPECT_EQ(kSkippedWithVersions, ReadBytes(skipped)) << "share " << share;
    }
}

TEST_F(StoreLoad, RecordsAndSkippedVersionsOutliveTheLibrary)
{
    {
        Library library;
        ASSERT_TRUE(library.Loaded());
        EXPECT_TRUE(library.statsAdd(TextVariant(L"a"), TextVariant(L"1")));
        EXPECT_TRUE(library.statsAdd(TextVariant(L"b"), TextVariant(L"2")));
        EXPECT_TRUE(library.statsAdd(TextVariant(L"a"), TextVariant(L"3")));
        EXPECT_TRUE(library.addSkipped(TextVariant(L"2.0")));
        EXPECT_TRUE(library.addSkipped(TextVariant(L"1.5")));
    }
    {
        Library library;
        ASSERT_TRUE(library.Loaded());
        EXPECT_TRUE(library.statsAdd(TextVariant(L"c"), TextVariant(L"4")));
        EXPECT_TRUE(library.addSkipped(TextVariant(L"3.0")));
        EXPECT_EQ((Texts{L"2.0", L"1.5", L"3.0"}), library.Skipped());
    }
    EXPECT_EQ((Records{{L"a", L"1"}, {L"b", L"2"}, {L"a", L"3"}, {L"c", L"4"}}), StatisticsOnDisk());
    EXPECT_EQ((Texts{L"2.0", L"1.5", L"3.0"}), SkippedOnDisk());
}

TEST_F(StoreLoad, TheUserIdIsEmptyBeforeUpdateInitAndTheSettingsOneAfter)
{
    testenv::ComScope com;
    Library library;
    ASSERT_TRUE(library.Loaded());
    VARIANT id = library.statsUserId();
    EXPECT_EQ(VT_BSTR, id.vt);
    EXPECT_EQ(0u, SysStringLen(id.bstrVal));
    VariantClear(&id);

    ASSERT_EQ(0, library.init(TextVariant(L"http://localhost/f/manifest.xml"), TextVariant(L"1.0")));
    id = library.statsUserId();
    EXPECT_EQ(VT_BSTR, id.vt);
    EXPECT_EQ(36u, SysStringLen(id.bstrVal)) << "a new user id, since there is no Settings.xml";
    VARIANT again = library.statsUserId();
    EXPECT_EQ(VarBstrCmp(id.bstrVal, again.bstrVal, 0, 0), static_cast<HRESULT>(VARCMP_EQ));
    VariantClear(&id);
    VariantClear(&again);
}
