// The host road of the version comparison in a test program that carries no
// version information: the host's version is then 0.0.0.0.
#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/settings/LibSettings.h"
#include "engine/install/Versions.h"
#include "engine/install/LibProxy.h"
#include "include/VantrelUpdate.h"

using platform::WString;

// On failure the output argument keeps what the caller put in, so a caller has to look at the
// return value before using the text.
TEST(HostWithoutVersionInfo, HasNoProductVersion)
{
    WString version = L"unchanged";
    EXPECT_FALSE(CLibProxy::GetHostProductVersion(version));
    EXPECT_EQ(L"unchanged", version);
}

TEST(HostWithoutVersionInfo, ComparesAgainstZeros)
{
    // The candidate is cut to four 16-bit parts: 65536 becomes 0 and a fifth part is dropped, so
    // both equal the host's zeros. The empty text still counts as older.
    const struct {
        const wchar_t* candidate;
        int expected;
    } cases[] = {
        {L"0.0.0.1", kCandidateNewer}, {L"1", kCandidateNewer},   {L"0", kSameVersion},
        {L"0.0.0.0.5", kSameVersion},  {L"x.y", kSameVersion},    {L"...", kSameVersion},
        {L"0.0.0.65536", kSameVersion}, {L"", kCandidateOlder},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CLibProxy::CompareVersions(L"", c.candidate)) << testenv::ToUtf8(c.candidate);
}

using NoVersionInit = SettingsFixture;

TEST_F(NoVersionInit, AnEmptyVersionStaysEmpty)
{
    // The earlier value shows that Update_Init really stores the empty text and does not just
    // leave the field alone.
    g_settings.Set(&SettingsFields::m_installedVersion, WString(L"before"));
    EXPECT_EQ(0, Update_Init(testenv::TextVariant(L"http://localhost/f/manifest.xml"), testenv::TextVariant(L"")));
    EXPECT_EQ(L"", g_settings.Get(&SettingsFields::m_installedVersion));
}
