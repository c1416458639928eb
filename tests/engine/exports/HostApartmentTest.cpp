// A host thread that lives in the multithreaded apartment calls the exports
// that use COM on the caller's thread: they work there, and the thread's
// apartment is left as the host made it.
#include <thread>

#include "tests/engine/net/NetFixture.h"

using HostApartmentTest = NetFixture;

TEST_F(HostApartmentTest, TheExportsWorkOnAThreadOfTheMultithreadedApartment)
{
    WriteServedFile(L"host-apartment.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vantrel><product_name>Apartment</product_name></Vantrel>");
    UseManifest(HttpUrl(L"/d/host-apartment.xml"));
    Update_ClearLostOfSkippedVersions();
    Stats_Clear();

    bool added = false, stored = false, tagRead = false;
    std::wstring listed, tag;
    HRESULT again = E_FAIL;
    std::thread host([&] {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            return;
        added = Update_AddLostOfSkippedVersions(testenv::TextVariant(L"2.0"));
        SAFEARRAY* list = nullptr;
        Update_GetLostOfSkippedVersions(&list);
        if (list) {
            LONG index = 0;
            BSTR first = nullptr;
            if (SafeArrayGetElement(list, &index, &first) == S_OK)
                listed = first ? first : L"";
            SysFreeString(first);
            SafeArrayDestroy(list);
        }
        stored = Stats_Add(testenv::TextVariant(L"apartment"), testenv::TextVariant(L"mta"));
        VARIANT value;
        VariantInit(&value);
        tagRead = Update_GetXmlTag(testenv::TextVariant(L"product_name"), &value);
        if (value.vt == VT_BSTR && value.bstrVal)
            tag = value.bstrVal;
        VariantClear(&value);
        // Still the host's apartment, initialised once: joining it again
        // says so (S_FALSE), rather than starting afresh (S_OK) or
        // refusing (RPC_E_CHANGED_MODE).
        again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(again))
            CoUninitialize();
        CoUninitialize();
    });
    host.join();

    EXPECT_TRUE(added);
    EXPECT_EQ(L"2.0", listed);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(tagRead);
    EXPECT_EQ(L"Apartment", tag);
    EXPECT_EQ(S_FALSE, again);
    EXPECT_EQ(Codes{}, Errors());
    Update_ClearLostOfSkippedVersions();
    Stats_Clear();
}
