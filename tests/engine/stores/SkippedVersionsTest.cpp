// The skipped-versions store through its three exports: the file on disk,
// the arrays handed back, and files that are broken, foreign or busy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include "tests/engine/stores/StoreFileReader.h"
#include "tests/support/TestEnv.h"
#include "include/VantrelUpdate.h"

using storefiles::ArrayTexts;
using storefiles::ParseStoreFile;
using testenv::ReadBytes;
using testenv::TextVariant;
using testenv::WriteBytes;
using Texts = std::vector<std::wstring>;

namespace {

class SkippedVersions : public ::testing::Test {
protected:
    void SetUp() override { testenv::RemoveFile(path); }
    void TearDown() override { testenv::RemoveFile(path); }

    // The versions Update_GetLostOfSkippedVersions hands to a NULL array.
    Texts Stored()
    {
        SAFEARRAY* list = nullptr;
        Update_GetLostOfSkippedVersions(&list);
        const Texts texts = ArrayTexts(list);
        if (list) {
            EXPECT_EQ(S_OK, SafeArrayDestroy(list));
        }
        return texts;
    }
    // The `ver` texts below the root, as another program reads the file.
    Texts OnDisk()
    {
        const storefiles::ParsedFile parsed = ParseStoreFile(path, L"SkippedVersions");
        EXPECT_TRUE(parsed.loaded) << "SkippedVersions.xml does not hold a SkippedVersions document";
        for (const std::wstring& name : parsed.children)
            EXPECT_EQ(L"ver", name);
        return parsed.texts;
    }
    void WriteFile(const std::string& children, const std::string& root = "SkippedVersions")
    {
        testenv::WriteXmlDocument(path, root, children);
    }

    const std::wstring path = testenv::DataFile(L"SkippedVersions.xml");
};

}  // namespace

TEST_F(SkippedVersions, KeepsEveryVersionAsGivenInOrder)
{
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;
    const VARIANT versions[] = {TextVariant(L"2.0.5"), TextVariant(L"2.1.0"), TextVariant(L"2.0.5"),
                                TextVariant(L""),      nullText,              TextVariant(L"3.0 \u00df&<beta>")};
    for (const VARIANT& version : versions)
        EXPECT_TRUE(Update_AddLostOfSkippedVersions(version));

    const Texts expected = {L"2.0.5", L"2.1.0", L"2.0.5", L"", L"", L"3.0 \u00df&<beta>"};
    EXPECT_EQ(expected, OnDisk());
    EXPECT_EQ(expected, Stored());
}

TEST_F(SkippedVersions, AHandedBackArrayStartsAtZeroAndBelongsToTheCaller)
{
    Update_AddLostOfSkippedVersions(TextVariant(L"1"));
    Update_AddLostOfSkippedVersions(TextVariant(L"2"));
    Update_AddLostOfSkippedVersions(TextVariant(L"3"));
    SAFEARRAY* list = nullptr;
    Update_GetLostOfSkippedVersions(&list);
    ASSERT_NE(nullptr, list);
    VARTYPE type = VT_EMPTY;
    LONG lower = -1;
    LONG upper = -1;
    EXPECT_EQ(1u, SafeArrayGetDim(list));
    EXPECT_EQ(S_OK, SafeArrayGetVartype(list, &type));
    EXPECT_EQ(VT_BSTR, type);
    SafeArrayGetLBound(list, 1, &lower);
    SafeArrayGetUBound(list, 1, &upper);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(2, upper);
    EXPECT_EQ((Texts{L"1", L"2", L"3"}), ArrayTexts(list));
    EXPECT_EQ(S_OK, SafeArrayDestroy(list)) << "the array is still locked";
}

TEST_F(SkippedVersions, WithoutEntriesANullArrayStaysNull)
{
    SAFEARRAY* list = nullptr;
    Update_GetLostOfSkippedVersions(&list);  // no file at all
    EXPECT_EQ(nullptr, list);
    Update_ClearLostOfSkippedVersions();
    Update_GetLostOfSkippedVersions(&list);
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(Texts{}, OnDisk());
    Update_GetLostOfSkippedVersions(nullptr);  // nothing to fill: no crash
}

TEST_F(SkippedVersions, AppendsToTheCallersOwnBstrArrayOnly)
{
    Update_AddLostOfSkippedVersions(TextVariant(L"2.0"));
    Update_AddLostOfSkippedVersions(TextVariant(L"2.1"));

    // A one-dimensional BSTR array grows after its last element.
    SAFEARRAYBOUND bound{1, 5};
    SAFEARRAY* own = SafeArrayCreate(VT_BSTR, 1, &bound);
    LONG index = 5;
    BSTR first = SysAllocString(L"mine");
    SafeArrayPutElement(own, &index, first);
    SysFreeString(first);
    SAFEARRAY* list = own;
    Update_GetLostOfSkippedVersions(&list);
    EXPECT_EQ(own, list);
    LONG lower = 0;
    SafeArrayGetLBound(list, 1, &lower);
    EXPECT_EQ(5, lower);
    EXPECT_EQ((Texts{L"mine", L"2.0", L"2.1"}), ArrayTexts(list));
    EXPECT_EQ(S_OK, SafeArrayDestroy(list));

    // Other arrays are left as they are: another element type, a locked array.
    SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 2);
    list = numbers;
    Update_GetLostOfSkippedVersions(&list);
    EXPECT_EQ(numbers, list);
    LONG upper = -1;
    SafeArrayGetUBound(numbers, 1, &upper);
    EXPECT_EQ(1, upper);
    EXPECT_EQ(S_OK, SafeArrayDestroy(numbers));

    SAFEARRAY* locked = SafeArrayCreateVector(VT_BSTR, 0, 1);
    ASSERT_EQ(S_OK, SafeArrayLock(locked));
    list = locked;
    Update_GetLostOfSkippedVersions(&list);
    EXPECT_EQ(locked, list);
    SafeArrayGetUBound(locked, 1, &upper);
    EXPECT_EQ(0, upper);
    SafeArrayUnlock(locked);
    EXPECT_EQ(S_OK, SafeArrayDestroy(locked));
}

TEST_F(SkippedVersions, RefusesOtherTypesAndClearsThem)
{
    WriteFile("<ver>1.0</ver>");
    const std::string before = ReadBytes(path);

    testenv::CountingUnknown object;
    BSTR text = SysAllocString(L"2.0");
    VARIANT byReference;
    VariantInit(&byReference);
    byReference.vt = VT_BSTR | VT_BYREF;
    byReference.pbstrVal = &text;
    VARIANT empty;
    VariantInit(&empty);
    const VARIANT refused[] = {testenv::IntVariant(2, VT_I4), object.Holder(), byReference, empty};
    for (const VARIANT& version : refused)
        EXPECT_FALSE(Update_AddLostOfSkippedVersions(version)) << "type " << version.vt;
    EXPECT_EQ(1, object.References()) << "the refused VARIANT was not cleared";
    EXPECT_EQ(before, ReadBytes(path));
    SysFreeString(text);
}

TEST_F(SkippedVersions, ReadsOnlyTheVerChildrenOfItsRoot)
{
    WriteFile("<ver>1</ver><note>not a version</note><!-- a comment --><ver>2</ver>"
              "<group><ver>nested</ver></group><ver>3</ver>");
    EXPECT_EQ((Texts{L"1", L"2", L"3"}), Stored());

    // The next change writes the list alone.
    EXPECT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"4")));
    const storefiles::ParsedFile parsed = ParseStoreFile(path, L"SkippedVersions");
    EXPECT_EQ((Texts{L"ver", L"ver", L"ver", L"ver"}), parsed.children);
    EXPECT_EQ((Texts{L"1", L"2", L"3", L"4"}), parsed.texts);
}

TEST_F(SkippedVersions, ABrokenFileIsReplacedByTheNextAdd)
{
    for (const std::string& broken : {std::string("not xml at all"), std::string(),
                                      std::string("<SkippedVersions><ver>1</ver>")}) {
        WriteBytes(path, broken);
        EXPECT_EQ(Texts{}, Stored());
        EXPECT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"5.0")));
        EXPECT_EQ(Texts{L"5.0"}, OnDisk());
    }
}

TEST_F(SkippedVersions, AnotherProgramsFileIsNotReplacedButCanBeCleared)
{
    WriteFile("<ver>1.0</ver>", "Other");
    const std::string before = ReadBytes(path);
    EXPECT_EQ(Texts{}, Stored());
    EXPECT_FALSE(Update_AddLostOfSkippedVersions(TextVariant(L"2.0")));
    EXPECT_EQ(before, ReadBytes(path));

    Update_ClearLostOfSkippedVersions();
    EXPECT_EQ(Texts{}, OnDisk());
    EXPECT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"2.0")));
    EXPECT_EQ(Texts{L"2.0"}, OnDisk());
}

TEST_F(SkippedVersions, ABusyFileIsNeverOverwritten)
{
    WriteFile("<ver>1.0</ver><ver>1.1</ver>");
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
            EXPECT_FALSE(Update_AddLostOfSkippedVersions(TextVariant(L"2.0"))) << h.holder;
            Update_ClearLostOfSkippedVersions();
            SAFEARRAY* list = nullptr;
            Update_GetLostOfSkippedVersions(&list);
            EXPECT_EQ(nullptr, list) << h.holder;
        }
        EXPECT_EQ(before, ReadBytes(path)) << h.holder;
    }
    EXPECT_EQ((Texts{L"1.0", L"1.1"}), Stored());
}

TEST_F(SkippedVersions, RefusesTextsThatXmlCannotCarryAndKeepsEveryEntry)
{
    ASSERT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"1.0")));
    const std::string before = ReadBytes(path);
    const wchar_t* refused[] = {L"\xFFFE", L"\xFFFF", L"2.0\x0001", L"\x001F", L"2.0\xD800", L"\xDC00x"};
    for (const wchar_t* text : refused) {
        EXPECT_FALSE(Update_AddLostOfSkippedVersions(TextVariant(text))) << testenv::ToUtf8(text);
        EXPECT_EQ(before, ReadBytes(path)) << testenv::ToUtf8(text);
    }
    // Tab, CR, LF and a surrogate pair are texts XML carries.
    EXPECT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"2.0\t\U0001F600")));
    EXPECT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"3.0")));
    EXPECT_EQ((Texts{L"1.0", L"2.0\t\U0001F600", L"3.0"}), Stored());
    EXPECT_EQ((Texts{L"1.0", L"2.0\t\U0001F600", L"3.0"}), OnDisk());
}

TEST_F(SkippedVersions, AFileThatDeclaresADocumentTypeIsNeitherReadNorReplaced)
{
    const std::wstring markerFile = testenv::DataFile(L"skipped-marker.txt");
    WriteBytes(path, storefiles::DocumentTypeFile("SkippedVersions", "<ver>&inner;</ver><ver>&outer;</ver>", markerFile,
                                                  "MarkerFromALocalFile"));
    const std::string before = ReadBytes(path);

    SAFEARRAY* list = nullptr;
    Update_GetLostOfSkippedVersions(&list);
    EXPECT_EQ(nullptr, list) << "entries were read from it";
    for (const std::wstring& text : ArrayTexts(list))
        EXPECT_EQ(std::wstring::npos, text.find(L"Marker"));
    if (list)
        SafeArrayDestroy(list);
    EXPECT_FALSE(Update_AddLostOfSkippedVersions(TextVariant(L"2.0")));
    Update_ClearLostOfSkippedVersions();
    EXPECT_EQ(before, ReadBytes(path));
    testenv::RemoveFile(markerFile);
}

TEST_F(SkippedVersions, FourThousandEntriesComeBackWholeAndInOrder)
{
    std::string children;
    Texts expected;
    for (int i = 0; i < 4000; ++i) {
        const std::string version = "1." + std::to_string(i / 100) + "." + std::to_string(i % 100);
        children += (i % 500 == 0 ? "<other/><ver>" : "<ver>") + version + "</ver>";
        expected.push_back(testenv::FromUtf8(version));
    }
    WriteFile(children);
    EXPECT_EQ(expected, Stored());
    ASSERT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"9.9")));
    expected.push_back(L"9.9");
    EXPECT_EQ(expected, Stored());
    EXPECT_EQ(expected, OnDisk());
}

// Between calls the store keeps what it last read or wrote; a file that
// another program changed since is read again, whichever way it changed.
TEST_F(SkippedVersions, AFileAnotherProgramChangedIsReadAgain)
{
    const struct {
        const char* name;
        std::function<void(const std::wstring& path)> change;
        Texts expected;
    } changes[] = {
        {"rewritten in place", [this](const std::wstring&) { WriteFile("<ver>7.0</ver><ver>7.1</ver>"); },
         {L"7.0", L"7.1"}},
        {"rewritten in place with the same size",
         [](const std::wstring& path) {
             std::string bytes = ReadBytes(path);
             bytes.replace(bytes.find("<ver>1.0<"), 9, "<ver>8.5<");
             WriteBytes(path, bytes);
             EXPECT_TRUE(testenv::ShiftLastWriteTime(path, 2));  // the time of a write of its own
         },
         {L"8.5"}},
        {"replaced by rename",
         [](const std::wstring& path) {
             const std::wstring other = path + L".other";
             testenv::WriteXmlDocument(other, "SkippedVersions", "<ver>6.0</ver>");
             MoveFileExW(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
         },
         {L"6.0"}},
        {"removed", [](const std::wstring& path) { testenv::RemoveFile(path); }, {}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        Update_ClearLostOfSkippedVersions();
        ASSERT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"1.0")));
        ASSERT_EQ(Texts{L"1.0"}, Stored());
        c.change(path);
        EXPECT_EQ(c.expected, Stored());
        ASSERT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"2.0")));
        Texts expected = c.expected;
        expected.push_back(L"2.0");
        EXPECT_EQ(expected, OnDisk());
        EXPECT_EQ(expected, Stored());
    }
}

// A version is kept as a reading of the file gives it back (the parser's
// handling of blanks and line ends included), so the list is the same
// whether it comes from what the store kept or from the file read anew.
TEST_F(SkippedVersions, WhatTheStoreKeepsIsWhatAReadingOfTheFileGives)
{
    for (const wchar_t* version : {L" 2.0 ", L"\t3.0\r\n", L"4.0\r\nbeta", L"a\rb", L"  "})
        ASSERT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(version)));
    const Texts kept = Stored();
    ASSERT_EQ(5u, kept.size());
    EXPECT_EQ(L"4.0\r\nbeta", kept[2]) << "a line end inside a version is kept";
    ASSERT_TRUE(testenv::ShiftLastWriteTime(path, 2));  // read anew from here
    EXPECT_EQ(kept, Stored());
    EXPECT_EQ(kept, OnDisk());
}

// Each add rewrites the whole list: at 10,000 entries, a rewrite that kept
// its document would show as megabytes per add.
TEST_F(SkippedVersions, AddsToTenThousandEntriesLeaveNoMemoryBehind)
{
    std::string children;
    for (int i = 0; i < 10000; ++i)
        children += "<ver>1." + std::to_string(i) + "</ver>";
    WriteFile(children);
    // The first add reads the file and settles what is made once.
    ASSERT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"first")));
    const size_t before = testenv::PrivateBytes();
    ASSERT_LT(0u, before) << "the private bytes cannot be read";
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(L"9." + std::to_wstring(i))));
    const size_t after = testenv::PrivateBytes();
    EXPECT_LT(after, before + 2 * 1024 * 1024) << before << " -> " << after;

    const Texts stored = Stored();
    ASSERT_EQ(10021u, stored.size());
    EXPECT_EQ(L"1.9999", stored[9999]);
    EXPECT_EQ(L"9.19", stored.back());
    EXPECT_EQ(stored, OnDisk());
}

TEST_F(SkippedVersions, ClearLeavesTheEmptyRoot)
{
    Update_AddLostOfSkippedVersions(TextVariant(L"1.0"));
    Update_ClearLostOfSkippedVersions();
    EXPECT_EQ(Texts{}, OnDisk());
    EXPECT_EQ(Texts{}, Stored());
}

TEST_F(SkippedVersions, ThreadsWithoutComAddConcurrently)
{
    auto add = [](const wchar_t* prefix) {
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(Update_AddLostOfSkippedVersions(TextVariant(prefix + std::to_wstring(i))));
    };
    std::thread a(add, L"a");
    std::thread b(add, L"b");
    a.join();
    b.join();
    Texts fromA;
    Texts fromB;
    for (const std::wstring& version : Stored())
        (version[0] == L'a' ? fromA : fromB).push_back(version);
    ASSERT_EQ(20u, fromA.size());
    ASSERT_EQ(20u, fromB.size());
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(L"a" + std::to_wstring(i), fromA[static_cast<size_t>(i)]);
        EXPECT_EQ(L"b" + std::to_wstring(i), fromB[static_cast<size_t>(i)]);
    }
}
