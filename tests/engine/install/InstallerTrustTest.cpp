// The trust check that decides whether an installer may be started.
#include <gtest/gtest.h>

#include <windows.h>
#include <wintrust.h>

#include "tests/support/InstallerFixtures.h"
#include "tests/support/TestEnv.h"
#include "platform/InstallerTrust.h"

using platform::CheckInstallerTrust;
using testenv::InstallerFixture;

namespace {

struct TrustCase {
    const char* name;
    const wchar_t* fixture;
    DWORD expected;
};

class InstallerTrustTable : public ::testing::TestWithParam<TrustCase> {};

}  // namespace

TEST_P(InstallerTrustTable, OnlyTheProperlySignedInstallerIsTrusted)
{
    const TrustCase& c = GetParam();
    const std::wstring path = InstallerFixture(c.fixture);
    ASSERT_TRUE(testenv::FileExists(path) || c.expected == ERROR_FILE_NOT_FOUND) << testenv::Narrow(path);
    const platform::InstallerTrust trust = CheckInstallerTrust(path.c_str());
    EXPECT_EQ(c.expected, trust.error) << std::hex << "0x" << trust.error;
    EXPECT_EQ(c.expected == ERROR_SUCCESS, trust.Trusted());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, InstallerTrustTable,
    ::testing::Values(TrustCase{"Signed", L"signed", ERROR_SUCCESS},
                      TrustCase{"Unsigned", L"unsigned", static_cast<DWORD>(TRUST_E_NOSIGNATURE)},
                      TrustCase{"Tampered", L"tampered", static_cast<DWORD>(TRUST_E_BAD_DIGEST)},
                      TrustCase{"UntrustedRoot", L"untrusted", static_cast<DWORD>(CERT_E_UNTRUSTEDROOT)},
                      TrustCase{"NoCodeSigningPurpose", L"noeku", static_cast<DWORD>(CERT_E_WRONG_USAGE)},
                      TrustCase{"Missing", L"no such installer", ERROR_FILE_NOT_FOUND}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return info.param.name; });

TEST(InstallerTrust, HoldsTheCheckedFileAgainstWritersAndDeleters)
{
    testenv::ScratchFolder folder(L"trust hold");
    const std::wstring copy = folder.File(L"Setup With Blanks.exe");
    testenv::CopyFileOrFail(InstallerFixture(L"signed"), copy);
    {
        const platform::InstallerTrust trust = CheckInstallerTrust(copy.c_str());
        ASSERT_TRUE(trust.Trusted()) << std::hex << trust.error;
        HANDLE writer = CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        EXPECT_FALSE(DeleteFileW(copy.c_str()));
        // Readers, such as the loader that starts it, may still open it.
        HANDLE reader = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, reader);
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
    }
    EXPECT_TRUE(DeleteFileW(copy.c_str())) << "the file is still held after the check ended";
}
