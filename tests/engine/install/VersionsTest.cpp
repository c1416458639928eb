// Version comparison and the minimum_version rule, in a test program whose
// own product version is 1.2.3.4 (file version 9.8.7.6).
#include <map>
#include <string>
#include <vector>

#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/settings/LibSettings.h"
#include "engine/install/Versions.h"
#include "engine/install/LibProxy.h"
#include "include/VantrelUpdate.h"

using platform::WString;

namespace {

struct VersionCase {
    const wchar_t* current;
    const wchar_t* candidate;
    int expected;
};

std::wstring Describe(const VersionCase& c)
{
    return L"current \"" + std::wstring(c.current) + L"\", candidate \"" + c.candidate + L"\"";
}

}  // namespace

TEST(CompareVersions, FollowsTheRulesForTwoTexts)
{
    const VersionCase cases[] = {
        // Numbers part by part, shorter texts padded with zeros.
        {L"1.2.3", L"1.2.4", kCandidateNewer},
        {L"1.2.4", L"1.2.3", kCandidateOlder},
        {L"1.2", L"1.2.0.0", kSameVersion},
        {L"1.2", L"1.2.0.1", kCandidateNewer},
        {L"1.2.0.0", L"1.2", kSameVersion},
        {L"1.2.0.1", L"1.2", kCandidateOlder},
        {L"1", L"1.0.0.0.0.1", kCandidateNewer},
        {L"1.10", L"1.9", kCandidateOlder},
        {L"1.02", L"1.2", kSameVersion},
        {L"1.002.3", L"1.2.3", kSameVersion},
        {L"1.0010", L"1.9", kCandidateOlder},
        // A letter at the end of the last part ranks it below the bare number.
        {L"2.0.5a", L"2.0.5", kCandidateNewer},
        {L"2.0.5", L"2.0.5a", kCandidateOlder},
        {L"2.0.5a", L"2.0.5b", kCandidateNewer},
        {L"2.0.5a", L"2.0.5a", kSameVersion},
        {L"2.0.9a", L"2.0.10a", kCandidateNewer},
        {L"1.beta", L"1.0", kCandidateNewer},
        {L"2.0.5\u00e9", L"2.0.5", kCandidateNewer},
        // ... but the numbers decide first.
        {L"2.0.6a", L"2.0.5", kCandidateOlder},
        {L"2.0.4a", L"2.0.5", kCandidateNewer},
        {L"2.0.5", L"2.0.6a", kCandidateNewer},
        {L"2.0.6", L"2.0.5a", kCandidateOlder},
        // Letters compare by code unit: capitals are smaller.
        {L"2.0.5a", L"2.0.5A", kCandidateOlder},
        {L"2.0.5A", L"2.0.5a", kCandidateNewer},
        // Letters in earlier parts play no role.
        {L"1.2a.3", L"1.2.3", kSameVersion},
        {L"1a.2", L"1b.2", kSameVersion},
        {L"1.2b.3", L"1.2a.4", kCandidateNewer},
        // Endings that are neither digit nor letter: numbers first, then equal.
        {L"1.5-", L"1.7-", kCandidateNewer},
        {L"1.7-", L"1.5-", kCandidateOlder},
        {L"1.5-", L"1.5-", kSameVersion},
        {L"1.5-", L"1.5a", kSameVersion},
        {L"1.5", L"1.5-", kSameVersion},
        {L"1.4.5-", L"1.5.5-", kCandidateNewer},
        // White space and a sign before the digits, negative parts.
        {L"1. 2", L"1.2", kSameVersion},
        {L"1.+2", L"1.2", kSameVersion},
        {L"1.\t3", L"1.2", kCandidateOlder},
        {L"1.2 ", L"1.2", kSameVersion},
        {L"1.-1", L"1.0", kCandidateNewer},
        {L"1.0", L"1.-1", kCandidateOlder},
        {L"-1.5", L"0.1", kCandidateNewer},
        // Empty parts are skipped.
        {L"1..2", L"1.2", kSameVersion},
        {L".1.2.", L"1.2", kSameVersion},
        {L"1..3", L"1.2", kCandidateOlder},
        // Texts of dots only hold no number.
        {L"...", L".", kSameVersion},
        {L"...", L"0.1", kCandidateNewer},
        {L"1.0", L"..", kCandidateOlder},
        {L"x", L"0", kCandidateNewer},  // "x" reads 0 and ends in a letter
        // An empty candidate is never newer.
        {L"1.2.3", L"", kCandidateOlder},
        {L"", L"", kCandidateOlder},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(c.expected, CLibProxy::CompareVersions(c.current, c.candidate)) << testenv::ToUtf8(Describe(c));
}

TEST(CompareVersions, AnEmptyCurrentMeansTheHostsProductVersion)
{
    const VersionCase cases[] = {
        {L"", L"1.2.3.4", kSameVersion},
        {L"", L"1.2.3.5", kCandidateNewer},
        {L"", L"1.2.3.3", kCandidateOlder},
        {L"", L"1.2.3", kCandidateOlder},
        {L"", L"1.2.3.4.9", kSameVersion},  // parts after the fourth are ignored
        {L"", L"1.2.3.4a", kSameVersion},   // letters play no role
        {L"", L"1.2.3.4-", kSameVersion},
        {L"", L"1..2.3.4", kSameVersion},
        {L"", L"70000", kCandidateNewer},        // low 16 bits: 4464
        {L"", L"1.2.65539.4", kSameVersion},     // 65539 cut to 3
        {L"", L"1.2.3.-1", kCandidateNewer},     // -1 is 65535
        {L"", L"0.9", kCandidateOlder},
        {L"", L"9.8.7.6", kCandidateNewer},      // the file version is not the one compared
        {L"", L"", kCandidateOlder},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(c.expected, CLibProxy::CompareVersions(c.current, c.candidate)) << testenv::ToUtf8(Describe(c));
}

TEST(GetHostProductVersion, GivesTheProductVersionOfTheExecutable)
{
    WString version = L"unchanged";
    ASSERT_TRUE(CLibProxy::GetHostProductVersion(version));
    EXPECT_EQ(L"1.2.3.4", version);
}

using HostVersionInit = SettingsFixture;

TEST_F(HostVersionInit, AnEmptyVersionBecomesTheHostsProductVersion)
{
    VARIANT nullText;
    VariantInit(&nullText);
    nullText.vt = VT_BSTR;  // a NULL BSTR is the empty text too
    const VARIANT versions[] = {testenv::TextVariant(L""), nullText, testenv::TextVariant(L"3.1")};
    const wchar_t* const expected[] = {L"1.2.3.4", L"1.2.3.4", L"3.1"};
    for (size_t i = 0; i < 3; ++i) {
        g_settings.Set(&SettingsFields::m_installedVersion, WString(L"before"));
        EXPECT_EQ(0, Update_Init(testenv::TextVariant(L"http://localhost/f/manifest.xml"), versions[i]));
        EXPECT_EQ(expected[i], g_settings.Get(&SettingsFields::m_installedVersion));
    }
}

// The minimum_version rule with a manifest given as a table.
struct MinimumCase {
    const char* name;
    const wchar_t* installed;
    const wchar_t* minimum;         // null: no minimum_version tag
    const wchar_t* installParams;   // null: no install_params tag
    const wchar_t* silentParams;    // null: no silent_install_params tag
    bool gui;                       // HowToInstallGUI
    bool goesOn;
    bool howToInstall2;             // expected; it starts as the opposite
    const wchar_t* params;          // expected installFilePathParams; it starts as "old"
    const wchar_t* paramsTagRead;   // the parameters tag asked for, or null
};

class MinimumVersionRule : public SettingsFixture, public ::testing::WithParamInterface<MinimumCase> {};

TEST_P(MinimumVersionRule, ChoosesTheInstallerParameters)
{
    const MinimumCase& c = GetParam();
    std::map<std::wstring, std::wstring> manifest;
    if (c.minimum)
        manifest[L"minimum_version"] = c.minimum;
    if (c.installParams)
        manifest[L"install_params"] = c.installParams;
    if (c.silentParams)
        manifest[L"silent_install_params"] = c.silentParams;
    std::vector<std::wstring> asked;
    const ManifestTagReader reader = [&](const wchar_t* tag, WString& value) {
        asked.push_back(tag);
        const auto found = manifest.find(tag);
        if (found == manifest.end())
            return false;
        value = found->second;
        return true;
    };
    // With an installation prepared for the next launch, the rule hands
    // back its choice and leaves the prepared one's parameters alone.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "an installation prepared" : "none prepared");
        g_settings.Modify([&](SettingsFields& f) {
            f.m_installedVersion = c.installed;
            f.HowToInstallGUI = c.gui;
            f.HowToInstall2 = !c.howToInstall2;
            f.installFilePathParams = L"old";
            f.isRunInstall = prepared;
        });
        asked.clear();
        InstallerChoice choice;

        EXPECT_EQ(c.goesOn, ApplyMinimumVersionRule(reader, choice));

        const bool ranPastMinimum = c.minimum != nullptr;
        const bool stored = ranPastMinimum && !prepared;
        EXPECT_EQ(stored ? c.howToInstall2 : !c.howToInstall2, g_settings.Get(&SettingsFields::HowToInstall2));
        EXPECT_EQ(prepared ? L"old" : c.params, g_settings.Get(&SettingsFields::installFilePathParams));
        if (ranPastMinimum) {
            EXPECT_EQ(c.howToInstall2, choice.howToInstall2);
            EXPECT_EQ(WString(c.params) != L"old", choice.hasParameters);
            if (choice.hasParameters) {
                EXPECT_EQ(c.params, choice.parameters);
            }
        }
        std::vector<std::wstring> expectedAsked = {L"minimum_version"};
        if (c.paramsTagRead)
            expectedAsked.push_back(c.paramsTagRead);
        EXPECT_EQ(expectedAsked, asked);
    }
    g_settings.Set(&SettingsFields::isRunInstall, false);
}

const MinimumCase kMinimumCases[] = {
    {"NoMinimumVersionEndsTheCheck", L"1.0", nullptr, L"/I", L"/S", true, false, true, L"old", nullptr},
    {"ForcedTakesInstallParams", L"1.0", L"2.0", L"/I", L"/S", false, true, true, L"/I", L"install_params"},
    {"ForcedWithoutInstallParamsKeepsTheOldOnes", L"1.0", L"2.0", nullptr, L"/S", false, true, true, L"old",
     L"install_params"},
    {"ForcedByTheHostsVersion", L"", L"1.2.3.5", L"/I", L"/S", false, true, true, L"/I", L"install_params"},
    {"NotForcedWithGuiTakesInstallParams", L"2.0", L"1.0", L"/I", L"/S", true, true, true, L"/I", L"install_params"},
    {"NotForcedWithGuiWithoutInstallParamsEnds", L"2.0", L"1.0", nullptr, L"/S", true, false, true, L"old",
     L"install_params"},
    {"NotForcedSilentTakesSilentParams", L"2.0", L"1.0", L"/I", L"/S", false, true, false, L"/S",
     L"silent_install_params"},
    {"NotForcedSilentWithoutSilentParamsEnds", L"2.0", L"1.0", L"/I", nullptr, false, false, false, L"old",
     L"silent_install_params"},
    {"EqualVersionIsNotForced", L"2.0", L"2.0", L"/I", L"/S", false, true, false, L"/S", L"silent_install_params"},
    {"EmptyMinimumIsNotForced", L"1.0", L"", L"/I", L"/S", false, true, false, L"/S", L"silent_install_params"},
    {"EmptyParamsAreTaken", L"2.0", L"1.0", L"", L"/S", true, true, true, L"", L"install_params"},
};

INSTANTIATE_TEST_SUITE_P(Table, MinimumVersionRule, ::testing::ValuesIn(kMinimumCases),
                         [](const ::testing::TestParamInfo<MinimumCase>& info) { return info.param.name; });
