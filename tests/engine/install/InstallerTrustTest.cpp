// The trust check that decides whether an installer may be started.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>
#include <wintrust.h>

#include "tests/support/InstallerFixtures.h"
#include "tests/support/TestEnv.h"
#include "platform/InstallerTrust.h"

using platform::CheckInstallerTrust;
using testenv::InstallerFixture;

namespace {

// The other installation test has a TrustCase with different fields; the unnamed namespaces keep
// the two types apart if both files are linked into one program.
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
    // Without this guard a fixture that was not built would look like a wrong verdict of the trust
    // check. The Missing case is let through because its file is meant to be absent.
    ASSERT_TRUE(testenv::FileExists(path) || c.expected == ERROR_FILE_NOT_FOUND) << testenv::Narrow(path);
    const platform::InstallerTrust trust = CheckInstallerTrust(path.c_str());
    EXPECT_EQ(c.expected, trust.error) << std::hex << "0x" << trust.error;
    // Trusted() has to agree with the error code in both directions: true for ERROR_SUCCESS and
    // false for the failures in the table.
    EXPECT_EQ(c.expected == ERROR_SUCCESS, trust.Trusted());
}

// AnotherPublisher succeeds because this call names no required publisher; the same file is
// refused further down when publisher A is required.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, InstallerTrustTable,
    ::testing::Values(TrustCase{"Signed", L"signed", ERROR_SUCCESS},
                      TrustCase{"AnotherPublisher", L"publisher-b", ERROR_SUCCESS},
                      TrustCase{"Unsigned", L"unsigned", static_cast<DWORD>(TRUST_E_NOSIGNATURE)},
                      TrustCase{"Tampered", L"tampered", static_cast<DWORD>(TRUST_E_BAD_DIGEST)},
                      TrustCase{"UntrustedRoot", L"untrusted", static_cast<DWORD>(CERT_E_UNTRUSTEDROOT)},
                      TrustCase{"NoCodeSigningPurpose", L"noeku", static_cast<DWORD>(CERT_E_WRONG_USAGE)},
                      TrustCase{"Missing", L"no such installer", ERROR_FILE_NOT_FOUND}),
    [](const ::testing::TestParamInfo<TrustCase>& info) { return info.param.name; });

namespace {

struct PublisherCase {
    const char* name;
    const wchar_t* fixture;
    const wchar_t* required;  // the certificate whose subject is required
    DWORD expected;
};

class RequiredPublisher : public ::testing::TestWithParam<PublisherCase> {};

// Called by the trust check with the signer's certificate; context is the address of the test's
// vector, so the cast must name exactly that type. The encoded name is copied with its length,
// since it is binary and may hold zero bytes, and can then be compared after the check has
// returned.
void CopySubject(PCCERT_CONTEXT leaf, void* context)
{
    const CERT_NAME_BLOB& subject = leaf->pCertInfo->Subject;
    static_cast<std::vector<std::string>*>(context)->emplace_back(reinterpret_cast<const char*>(subject.pbData),
                                                                   subject.cbData);
}

}  // namespace

// The rule for a signed host: only an installer whose signer has the same
// encoded subject name passes; the installer's own faults come first. The
// leaf certificate is shown to the caller only when the file passes.
TEST_P(RequiredPublisher, OnlyTheSamePublishersTrustedInstallerPasses)
{
    const PublisherCase& c = GetParam();
    std::string name = testenv::PublisherName(c.required);
    ASSERT_FALSE(name.empty());
    // The blob points into name's own buffer, so name has to stay alive and unchanged until the
    // check is done. It is not const because pbData is a pointer to writable bytes.
    CERT_NAME_BLOB required{static_cast<DWORD>(name.size()), reinterpret_cast<BYTE*>(name.data())};
    std::vector<std::string> seen;
    const platform::InstallerTrust trust =
        CheckInstallerTrust(InstallerFixture(c.fixture).c_str(), &required, CopySubject, &seen);
    EXPECT_EQ(c.expected, trust.error) << std::hex << "0x" << trust.error;
    // On success the list must hold exactly one entry, so a callback made twice would fail as well
    // as one with another certificate.
    if (c.expected == ERROR_SUCCESS)
        EXPECT_EQ(std::vector<std::string>{name}, seen);
    else
        EXPECT_TRUE(seen.empty()) << "the leaf of a refused file was handed out";
}

// A and B are tried both ways round, so a check that favoured one fixed publisher would fail. The
// last case requires publisher A of an unsigned file and still expects the missing signature as
// the error, not a publisher mismatch.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RequiredPublisher,
    ::testing::Values(
        PublisherCase{"SamePublisherA", L"signed", L"codesign", ERROR_SUCCESS},
        PublisherCase{"SamePublisherB", L"publisher-b", L"codesign-b", ERROR_SUCCESS},
        PublisherCase{"BWhereAIsRequired", L"publisher-b", L"codesign", static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED)},
        PublisherCase{"AWhereBIsRequired", L"signed", L"codesign-b", static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED)},
        // Its own publisher, but a root nobody trusts.
        PublisherCase{"UntrustedRoot", L"untrusted", L"untrusted-codesign", static_cast<DWORD>(CERT_E_UNTRUSTEDROOT)},
        PublisherCase{"Unsigned", L"unsigned", L"codesign", static_cast<DWORD>(TRUST_E_NOSIGNATURE)}),
    [](const ::testing::TestParamInfo<PublisherCase>& info) { return info.param.name; });

TEST(InstallerTrust, HoldsTheCheckedFileAgainstWritersAndDeleters)
{
    testenv::ScratchFolder folder(L"trust hold");
    const std::wstring copy = folder.File(L"Setup With Blanks.exe");
    testenv::CopyFileOrFail(InstallerFixture(L"signed"), copy);
    {
        // The hold on the file lasts as long as this object, which is why the test puts it in a
        // block of its own and tries the deletion again after the block.
        const platform::InstallerTrust trust = CheckInstallerTrust(copy.c_str());
        ASSERT_TRUE(trust.Trusted()) << std::hex << trust.error;
        // The request shares reading, writing and deleting, so its own share mode cannot be what
        // makes the open fail; the refusal comes from the hold.
        HANDLE writer = CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
        // If the open did succeed, the handle must not stay behind, or it would affect the
        // deletion and the reader tried next.
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        EXPECT_FALSE(DeleteFileW(copy.c_str()));
        // Readers, such as the loader that starts it, may still open it.
        HANDLE reader = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        // The reader does not share writing, so its success also shows that the holder itself does
        // not have the file open for writing.
        EXPECT_NE(INVALID_HANDLE_VALUE, reader);
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
    }
    EXPECT_TRUE(DeleteFileW(copy.c_str())) << "the file is still held after the check ended";
}
