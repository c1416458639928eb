// Splitting URLs into host, path and scheme, and Update_Init keeping the
// manifest's parts.
#include <gtest/gtest.h>

#include <vector>
#include <windows.h>
#include <wininet.h>

#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/settings/LibSettings.h"
#include "engine/net/UrlSplit.h"
#include "include/VantrelUpdate.h"

namespace {

const wchar_t kKept[] = L"kept";  // the scheme's value before the call

struct SplitCase {
    const char* name;
    const wchar_t* url;
    const wchar_t* host;
    const wchar_t* path;
    const wchar_t* scheme;
};

class SplitUrlCases : public ::testing::TestWithParam<SplitCase> {};

}  // namespace

TEST_P(SplitUrlCases, GiveHostPathAndScheme)
{
    const SplitCase& c = GetParam();
    std::wstring host = L"old host", path = L"old path", scheme = kKept;
    EXPECT_TRUE(SplitUrl(host, path, testenv::TextVariant(c.url), scheme));
    EXPECT_EQ(c.host, host);
    EXPECT_EQ(c.path, path);
    EXPECT_EQ(c.scheme, scheme);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, SplitUrlCases,
    ::testing::Values(
        SplitCase{"HttpsKeepsWww", L"https://www.example.org/upd/manifest.xml", L"www.example.org", L"upd/manifest.xml",
                  L"https"},
        SplitCase{"HttpWithQuery", L"http://files.example.org/a/setup.exe?x=1", L"files.example.org",
                  L"a/setup.exe?x=1", L"http"},
        SplitCase{"UpperCasePrefixIsNotAScheme", L"HTTPS://example.org/x", L"HTTPS:", L"/example.org/x", kKept},
        SplitCase{"NoSchemeKeepsWww", L"www.example.org/x", L"www.example.org", L"x", kKept},
        SplitCase{"PortStaysInTheHost", L"http://localhost:8080/f/m.xml", L"localhost:8080", L"f/m.xml", L"http"},
        SplitCase{"NoSlashIsHostOnly", L"https://example.org", L"example.org", L"", L"https"},
        SplitCase{"NoSlashWithPort", L"http://localhost:81", L"localhost:81", L"", L"http"},
        SplitCase{"RootPath", L"http://example.org/", L"example.org", L"", L"http"},
        SplitCase{"PathTakenUnchanged", L"http://example.org/a%20b/c?q=%41&r=/s#t", L"example.org",
                  L"a%20b/c?q=%41&r=/s#t", L"http"},
        SplitCase{"OnlyOnePrefixIsRemoved", L"https://http://example.org/x", L"http:", L"/example.org/x", L"https"},
        SplitCase{"OtherScheme", L"ftp://example.org/x", L"ftp:", L"/example.org/x", kKept},
        SplitCase{"SchemeOnly", L"http://", L"", L"", L"http"},
        SplitCase{"Empty", L"", L"", L"", kKept}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(SplitUrl, TakesANullBstrAsTheEmptyText)
{
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = nullptr;
    std::wstring host = L"h", path = L"p", scheme = kKept;
    EXPECT_TRUE(SplitUrl(host, path, url, scheme));
    EXPECT_EQ(L"", host);
    EXPECT_EQ(L"", path);
    EXPECT_EQ(kKept, scheme);
}

TEST(SplitUrl, RefusesOtherTypesChangingNothingAndClearsThem)
{
    static BSTR referenced = SysAllocString(L"http://example.org/x");
    const VARTYPE types[] = {VT_EMPTY, VT_I4, VT_UNKNOWN, VT_BSTR | VT_BYREF};
    for (VARTYPE type : types) {
        testenv::CountingUnknown object;
        VARIANT url;
        VariantInit(&url);
        if (type == VT_UNKNOWN) {
            url = object.Holder();
        } else if (type == (VT_BSTR | VT_BYREF)) {
            url.vt = type;
            url.pbstrVal = &referenced;
        } else {
            url.vt = type;
            url.lVal = 7;
        }
        std::wstring host = L"h", path = L"p", scheme = kKept;
        EXPECT_FALSE(SplitUrl(host, path, url, scheme)) << "type " << type;
        EXPECT_EQ(L"h", host);
        EXPECT_EQ(L"p", path);
        EXPECT_EQ(kKept, scheme);
        EXPECT_EQ(1, object.References()) << "type " << type << ": the VARIANT was not cleared";
    }
}

using InitSplitsTheManifestUrl = SettingsFixture;

TEST_F(InitSplitsTheManifestUrl, IntoTheSettings)
{
    EXPECT_EQ(0, Update_Init(testenv::TextVariant(L"https://localhost:1234/a/manifest.xml?c=1"),
                             testenv::TextVariant(L"1.0")));
    EXPECT_EQ(L"localhost:1234", g_settings.Get(&SettingsFields::m_manifestHost));
    EXPECT_EQ(L"a/manifest.xml?c=1", g_settings.Get(&SettingsFields::m_manifestPath));
    EXPECT_EQ(L"https", g_settings.Get(&SettingsFields::m_manifestScheme));
    EXPECT_EQ(L"1.0", g_settings.Get(&SettingsFields::m_installedVersion));

    // A URL without a scheme must not inherit the last one: its fetch is
    // refused rather than made with "https".
    EXPECT_EQ(0, Update_Init(testenv::TextVariant(L"ftp://example.org/m.xml"), testenv::TextVariant(L"1.1")));
    EXPECT_EQ(L"ftp:", g_settings.Get(&SettingsFields::m_manifestHost));
    EXPECT_EQ(L"/example.org/m.xml", g_settings.Get(&SettingsFields::m_manifestPath));
    EXPECT_EQ(L"", g_settings.Get(&SettingsFields::m_manifestScheme));
}

namespace {

std::vector<DWORD> g_initErrors;

void WINAPI RecordInitError(DWORD code, void*)
{
    g_initErrors.push_back(code);
}

}  // namespace

// A URL that splits is kept whatever it holds: Update_Init returns 0, and
// the first fetch refuses it before connecting, with a code the host sees.
TEST_F(InitSplitsTheManifestUrl, AUrlThatCannotBeFetchedIsReportedByTheFirstFetch)
{
    const struct {
        const wchar_t* url;
        DWORD error;
    } cases[] = {
        {L"ftp://example.org/m.xml", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {L"example.org/m.xml", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {L"http://example.org:99999/m.xml", ERROR_INTERNET_INVALID_URL},
        {L"http:///m.xml", ERROR_INTERNET_INVALID_URL},
    };
    Set_OnError(&RecordInitError, nullptr);
    for (const auto& c : cases) {
        g_initErrors.clear();
        EXPECT_EQ(0, Update_Init(testenv::TextVariant(c.url), testenv::TextVariant(L"1.0")))
            << testenv::ToUtf8(c.url);
        EXPECT_TRUE(g_initErrors.empty()) << testenv::ToUtf8(c.url);
        EXPECT_EQ(0, Update_GetXml(0, nullptr)) << testenv::ToUtf8(c.url);
        EXPECT_EQ(std::vector<DWORD>{c.error}, g_initErrors) << testenv::ToUtf8(c.url);
    }
    Set_OnError(nullptr, nullptr);
}
