// The statistics store: records on disk in their order, the exports' type
// checks, files that are broken, foreign, commented or busy, concurrent
// adds, the removal of sent records, and the user id.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include "tests/engine/stores/StoreFileReader.h"
#include "tests/support/TestEnv.h"
#include "engine/settings/LibSettings.h"
#include "engine/stores/Statistics.h"
#include "include/VantrelUpdate.h"

using storefiles::Record;
using testenv::ReadBytes;
using testenv::TextVariant;
using testenv::WriteBytes;
using Records = std::vector<Record>;

namespace {

class Statistics : public ::testing::Test {
protected:
    void SetUp() override { testenv::RemoveFile(path); }
    void TearDown() override { testenv::RemoveFile(path); }

    bool Add(const std::wstring& tag, const std::wstring& value)
    {
        return Stats_Add(TextVariant(tag), TextVariant(value)) != 0;
    }
    // The records as the store reads them.
    Records ReadAll(unsigned long* mark = nullptr)
    {
        std::vector<std::wstring> tags;
        std::vector<std::wstring> values;
        g_statistics.ReadAll(tags, values, mark);
        EXPECT_EQ(tags.size(), values.size());
        Records records;
        for (size_t i = 0; i < tags.size() && i < values.size(); ++i)
            records.emplace_back(tags[i], values[i]);
        return records;
    }
    // The records as another program reads the file.
    Records OnDisk()
    {
        const storefiles::ParsedFile parsed = storefiles::ParseStoreFile(path, L"Statistics");
        EXPECT_TRUE(parsed.loaded) << "Statistics.xml does not hold a Statistics document";
        for (const std::wstring& name : parsed.children)
            EXPECT_EQ(L"Node", name);
        return parsed.records;
    }
    void WriteFile(const std::string& children, const std::string& root = "Statistics")
    {
        testenv::WriteXmlDocument(path, root, children);
    }

    const std::wstring path = testenv::DataFile(L"Statistics.xml");
};

}  // namespace

TEST_F(Statistics, KeepsRecordsInTheOrderOfStoring)
{
    const Records records = {{L"launch", L"1"},
                             {L"feature", L"export"},
                             {L"launch", L"2"},
                             {L"", L""},
                             {L"\u00e9t\u00e9 & <co>", L"a b&c=\u0434\U0001F600"}};
    for (const Record& r : records)
        EXPECT_TRUE(Add(r.first, r.second));
    EXPECT_EQ(records, OnDisk());
    EXPECT_EQ(records, ReadAll());

    Stats_Clear();
    EXPECT_EQ(Records{}, OnDisk());
    EXPECT_EQ(Records{}, ReadAll());
}

TEST_F(Statistics, RefusesArgumentsOfAnotherTypeAndClearsBoth)
{
    ASSERT_TRUE(Add(L"kept", L"1"));
    const std::string before = ReadBytes(path);
    // Each argument is a BSTR, an object (to see it released) or an integer.
    enum Kind { Text, Object, Integer };
    const struct {
        Kind tag;
        Kind value;
    } cases[] = {{Object, Text}, {Text, Object}, {Integer, Object}, {Object, Integer}, {Integer, Text}};
    for (const auto& c : cases) {
        testenv::CountingUnknown tagObject;
        testenv::CountingUnknown valueObject;
        auto make = [](Kind kind, testenv::CountingUnknown& object) {
            return kind == Text ? TextVariant(L"x") : kind == Object ? object.Holder() : testenv::IntVariant(3, VT_I4);
        };
        EXPECT_FALSE(Stats_Add(make(c.tag, tagObject), make(c.value, valueObject)));
        EXPECT_EQ(1, tagObject.References()) << "tag not cleared";
        EXPECT_EQ(1, valueObject.References()) << "value not cleared";
    }
    EXPECT_EQ(before, ReadBytes(path));
}

TEST_F(Statistics, AFileThatDoesNotParseIsReplacedByTheNewRecord)
{
    for (const std::string& broken : {std::string("this is not XML"), std::string(),
                                      std::string("<Statistics><Node><tag>a</tag>")}) {
        WriteBytes(path, broken);
        EXPECT_EQ(Records{}, ReadAll());
        EXPECT_TRUE(Add(L"t", L"v"));
        EXPECT_EQ((Records{{L"t", L"v"}}), OnDisk());
    }
}

TEST_F(Statistics, AnotherProgramsFileIsLeftAloneUntilCleared)
{
    WriteFile("<Node><tag>a</tag><val>1</val></Node>", "Other");
    const std::string before = ReadBytes(path);
    EXPECT_FALSE(Add(L"t", L"1"));
    EXPECT_FALSE(Add(L"t", L"2"));
    EXPECT_EQ(Records{}, ReadAll());
    EXPECT_EQ(before, ReadBytes(path));

    Stats_Clear();
    EXPECT_TRUE(Add(L"t", L"3"));
    EXPECT_EQ((Records{{L"t", L"3"}}), OnDisk());
}

TEST_F(Statistics, CommentsAndOtherNodesAreNotRecords)
{
    WriteBytes(path, "<?xml version='1.0' encoding='utf-8'?><!-- before the root -->"
                     "<Statistics><!-- a note --><Node><tag>a</tag><val>1</val></Node>stray text"
                     "<?pi data?><Node><val>2</val></Node><Node><tag>c</tag></Node></Statistics>");
    EXPECT_EQ((Records{{L"a", L"1"}, {L"", L"2"}, {L"c", L""}}), ReadAll());
    EXPECT_TRUE(Add(L"d", L"4"));
    EXPECT_EQ((Records{{L"a", L"1"}, {L"", L"2"}, {L"c", L""}, {L"d", L"4"}}), ReadAll());
}

TEST_F(Statistics, TwoThreadsWithoutComAdding50EachLeave100)
{
    auto add = [this](const wchar_t* tag) {
        for (int i = 0; i < 50; ++i)
            EXPECT_TRUE(Add(tag, std::to_wstring(i)));
    };
    std::thread a(add, L"a");
    std::thread b(add, L"b");
    a.join();
    b.join();
    const Records records = OnDisk();
    ASSERT_EQ(100u, records.size());
    int nextA = 0;
    int nextB = 0;
    for (const Record& r : records) {
        int& next = r.first == L"a" ? nextA : nextB;
        EXPECT_EQ(std::to_wstring(next), r.second) << "records of one thread out of order";
        ++next;
    }
    EXPECT_EQ(50, nextA);
    EXPECT_EQ(50, nextB);
}

TEST_F(Statistics, ABusyOrUnreadableFileIsNeverWiped)
{
    WriteFile("<Node><tag>a</tag><val>1</val></Node><Node><tag>b</tag><val>2</val></Node>");
    const std::string before = ReadBytes(path);
    const struct {
        const char* holder;
        DWORD access;
        DWORD share;
    } holders[] = {{"open without sharing", GENERIC_READ, 0},
                   {"written in place", GENERIC_WRITE, FILE_SHARE_READ},
                   // Not readable now, yet replaceable: only the store's own care keeps it.
                   {"open sharing only deletion", GENERIC_WRITE, FILE_SHARE_DELETE}};
    for (const auto& h : holders) {
        {
            storefiles::HeldFile held(path, h.access, h.share);
            ASSERT_TRUE(held.Held());
            EXPECT_FALSE(Add(L"c", L"3")) << h.holder;
            std::vector<std::wstring> tags{L"earlier"};
            std::vector<std::wstring> values{L"0"};
            EXPECT_TRUE(FAILED(g_statistics.ReadAll(tags, values))) << h.holder;
            EXPECT_EQ(1u, tags.size()) << "the lists were changed";
            Stats_Clear();
        }
        EXPECT_EQ(before, ReadBytes(path)) << h.holder;
    }

    // A folder in the file's place cannot be read as a file: left alone too.
    testenv::RemoveFile(path);
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    EXPECT_FALSE(Add(L"c", L"3"));
    EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(RemoveDirectoryW(path.c_str()));
}

TEST_F(Statistics, RefusesTextsThatXmlCannotCarryAndKeepsEveryRecord)
{
    ASSERT_TRUE(Add(L"launch", L"1"));
    const std::string before = ReadBytes(path);
    const std::pair<const wchar_t*, const wchar_t*> refused[] = {
        {L"\xFFFE", L"1"}, {L"launch", L"\xFFFF"}, {L"a\x0001", L"1"}, {L"launch", L"\x000B"},
        {L"\xD800", L"1"}, {L"launch", L"x\xDFFF"}};
    for (const auto& r : refused) {
        EXPECT_FALSE(Add(r.first, r.second)) << testenv::ToUtf8(r.first) << "=" << testenv::ToUtf8(r.second);
        EXPECT_EQ(before, ReadBytes(path));
    }
    EXPECT_TRUE(Add(L"feature", L"a\r\nb\t\U0001F600"));
    const Records expected = {{L"launch", L"1"}, {L"feature", L"a\r\nb\t\U0001F600"}};
    EXPECT_EQ(expected, ReadAll());
}

TEST_F(Statistics, AFileThatDeclaresADocumentTypeIsNeitherReadNorReplaced)
{
    const std::wstring markerFile = testenv::DataFile(L"statistics-marker.txt");
    WriteBytes(path, storefiles::DocumentTypeFile("Statistics",
                                                  "<Node><tag>&inner;</tag><val>&outer;</val></Node>", markerFile,
                                                  "MarkerFromALocalFile"));
    const std::string before = ReadBytes(path);

    std::vector<std::wstring> tags;
    std::vector<std::wstring> values;
    EXPECT_TRUE(FAILED(g_statistics.ReadAll(tags, values)));
    EXPECT_TRUE(tags.empty() && values.empty()) << "records were read from it";
    EXPECT_FALSE(Add(L"c", L"3"));
    Stats_Clear();
    EXPECT_EQ(before, ReadBytes(path));
    testenv::RemoveFile(markerFile);
}

TEST_F(Statistics, RemovesOnlyTheSentRecords)
{
    Add(L"a", L"1");
    Add(L"b", L"2");
    Add(L"c", L"3");
    unsigned long mark = 0;
    const Records sent = ReadAll(&mark);
    ASSERT_EQ(3u, sent.size());
    Add(L"d", L"4");  // stored while the request runs
    EXPECT_EQ(S_OK, g_statistics.RemoveSentRecords(sent.size(), mark));
    EXPECT_EQ((Records{{L"d", L"4"}}), OnDisk());

    // A clear during the request: the sent records are gone already, and a
    // record stored after it stays.
    ReadAll(&mark);
    Stats_Clear();
    Add(L"e", L"5");
    g_statistics.RemoveSentRecords(1, mark);
    EXPECT_EQ((Records{{L"e", L"5"}}), OnDisk());

    // The same when the store repaired a broken file meanwhile.
    ReadAll(&mark);
    WriteBytes(path, "broken");
    Add(L"f", L"6");
    g_statistics.RemoveSentRecords(1, mark);
    EXPECT_EQ((Records{{L"f", L"6"}}), OnDisk());
}

TEST(StatisticsUserId, IsTheEmptyTextUntilUpdateInitAttachesTheSettings)
{
    g_statistics.m_pSettings = nullptr;  // as loading leaves it
    g_settings.Set(&SettingsFields::UserID, WString(L"NOT-ATTACHED-YET"));
    VARIANT id = Stats_UserID();
    EXPECT_EQ(VT_BSTR, id.vt);
    EXPECT_EQ(0u, SysStringLen(id.bstrVal));
    VariantClear(&id);

    const std::wstring settingsPath = testenv::DataFile(L"Settings.xml");
    WriteBytes(settingsPath, "<?xml version='1.0' encoding='utf-8'?><Settings><UserID>0A1B2C3D-0000-1111-2222-"
                             "333344445555</UserID></Settings>");
    g_settings.Set(&SettingsFields::m_settingsPath, settingsPath);
    ASSERT_EQ(0, Update_Init(TextVariant(L"http://localhost/f/manifest.xml"), TextVariant(L"1.0")));
    id = Stats_UserID();
    EXPECT_EQ(VT_BSTR, id.vt);
    EXPECT_EQ(L"0A1B2C3D-0000-1111-2222-333344445555", std::wstring(id.bstrVal, SysStringLen(id.bstrVal)));
    VariantClear(&id);
    testenv::RemoveFile(settingsPath);
}
