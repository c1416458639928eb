#include "platform/InstallerTrust.h"

#include <softpub.h>
#include <vector>
#include <wincrypt.h>
#include <wintrust.h>

#include "platform/LastError.h"

namespace platform {

namespace {

// The Authenticode provider's verdict and, while this lives, its state: the
// signer and the chain it read from the signature.
class AuthenticodeVerification {
public:
    AuthenticodeVerification(HANDLE file, const wchar_t* path)
    {
        m_fileInfo.cbStruct = sizeof m_fileInfo;
        m_fileInfo.pcwszFilePath = path;
        m_fileInfo.hFile = file;
        m_data.cbStruct = sizeof m_data;
        m_data.dwUIChoice = WTD_UI_NONE;
        m_data.fdwRevocationChecks = WTD_REVOKE_NONE;
        m_data.dwUnionChoice = WTD_CHOICE_FILE;
        m_data.pFile = &m_fileInfo;
        m_data.dwStateAction = WTD_STATEACTION_VERIFY;
        m_data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
        m_result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
    }
    ~AuthenticodeVerification()
    {
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
    }
    AuthenticodeVerification(const AuthenticodeVerification&) = delete;
    AuthenticodeVerification& operator=(const AuthenticodeVerification&) = delete;

    LONG Result() const { return m_result; }

    // The first signer, as the provider found it; null when it kept none.
    CRYPT_PROVIDER_SGNR* Signer() const
    {
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(m_data.hWVTStateData);
        return provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    }

private:
    GUID m_action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO m_fileInfo{};
    WINTRUST_DATA m_data{};
    LONG m_result = TRUST_E_FAIL;
};

struct ChainContextTraits {
    using Type = PCCERT_CHAIN_CONTEXT;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type value) { return value != nullptr; }
    static void Free(Type value) { CertFreeCertificateChain(value); }
};
using ChainContext = UniqueResource<ChainContextTraits>;

char kCodeSigningOid[] = szOID_PKIX_KP_CODE_SIGNING;

// The code for a chain whose status is not clean: the base policy's own
// word for it, or, where the policy finds nothing, the status's gravest bit.
DWORD ChainError(PCCERT_CHAIN_CONTEXT chain)
{
    CERT_CHAIN_POLICY_PARA para{};
    para.cbSize = sizeof para;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain, &para, &status) && status.dwError != 0)
        return status.dwError;
    const DWORD bits = chain->TrustStatus.dwErrorStatus;
    if (bits & CERT_TRUST_IS_UNTRUSTED_ROOT)
        return static_cast<DWORD>(CERT_E_UNTRUSTEDROOT);
    if (bits & CERT_TRUST_IS_PARTIAL_CHAIN)
        return static_cast<DWORD>(CERT_E_CHAINING);
    if (bits & CERT_TRUST_IS_NOT_TIME_VALID)
        return static_cast<DWORD>(CERT_E_EXPIRED);
    if (bits & CERT_TRUST_IS_REVOKED)
        return static_cast<DWORD>(CRYPT_E_REVOKED);
    if (bits & CERT_TRUST_IS_NOT_VALID_FOR_USAGE)
        return static_cast<DWORD>(CERT_E_WRONG_USAGE);
    if (bits & CERT_TRUST_IS_NOT_SIGNATURE_VALID)
        return static_cast<DWORD>(TRUST_E_CERT_SIGNATURE);
    return static_cast<DWORD>(CERT_E_CHAINING);
}

// True when the certificate names code signing among its extended key
// usages. A certificate without the extension does not count: the signer
// must be meant for code.
bool NamesCodeSigning(PCCERT_CONTEXT certificate)
{
    DWORD size = 0;
    if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size) || size == 0)
        return false;
    // Pointer-aligned storage for the structure the call writes.
    std::vector<void*> storage((size + sizeof(void*) - 1) / sizeof(void*));
    auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(storage.data());
    if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usage, &size))
        return false;
    for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) {
        if (lstrcmpA(usage->rgpszUsageIdentifier[i], kCodeSigningOid) == 0)
            return true;
    }
    return false;
}

// The signer's own chain, built anew from the signer's certificate and the
// certificates the signature carries, at the provider's verification time.
// Some platforms accept a signature whose root is not trusted or whose
// signer is not meant for code; this decides those cases here.
DWORD CheckSignerChain(const CRYPT_PROVIDER_SGNR& signer)
{
    if (signer.csCertChain == 0 || !signer.pasCertChain || !signer.pasCertChain[0].pCert)
        return static_cast<DWORD>(TRUST_E_NO_SIGNER_CERT);
    PCCERT_CONTEXT certificate = signer.pasCertChain[0].pCert;

    LPSTR usages[] = {kCodeSigningOid};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;

    FILETIME asOf = signer.sftVerifyAsOf;
    const bool haveTime = asOf.dwLowDateTime != 0 || asOf.dwHighDateTime != 0;
    ChainContext chain;
    if (!CertGetCertificateChain(nullptr, certificate, haveTime ? &asOf : nullptr, certificate->hCertStore, &para,
                                 0, nullptr, chain.Out()) ||
        !chain.Get())
        return LastErrorOr(static_cast<DWORD>(CERT_E_CHAINING));
    if (chain.Get()->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR)
        return ChainError(chain.Get());
    if (!NamesCodeSigning(certificate))
        return static_cast<DWORD>(CERT_E_WRONG_USAGE);
    return ERROR_SUCCESS;
}

}  // namespace

InstallerTrust CheckInstallerTrust(const wchar_t* path, const CERT_NAME_BLOB* required, LeafVisitor visit,
                                   void* context)
{
    InstallerTrust trust;
    trust.file.Reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    if (!trust.file) {
        trust.error = LastErrorOr(ERROR_OPEN_FAILED);
        return trust;
    }

    AuthenticodeVerification verification(trust.file.Get(), path);
    if (verification.Result() != ERROR_SUCCESS) {
        trust.error = static_cast<DWORD>(verification.Result());
        return trust;
    }
    const CRYPT_PROVIDER_SGNR* signer = verification.Signer();
    trust.error = signer ? CheckSignerChain(*signer) : static_cast<DWORD>(TRUST_E_NO_SIGNER_CERT);
    if (trust.error != ERROR_SUCCESS)
        return trust;
    // CheckSignerChain has found the leaf.
    PCCERT_CONTEXT leaf = signer->pasCertChain[0].pCert;
    if (required && !CertCompareCertificateName(X509_ASN_ENCODING, const_cast<CERT_NAME_BLOB*>(required),
                                                &leaf->pCertInfo->Subject))
        trust.error = static_cast<DWORD>(TRUST_E_SUBJECT_NOT_TRUSTED);
    else if (visit)
        visit(leaf, context);
    return trust;
}

}  // namespace platform
