// Whether an installer may be started: its Authenticode signature is valid,
// the signer's certificate chain ends in a trusted root, the signer is meant
// for signing code, and, where a publisher is required, the signer is that
// publisher. Used by the library before it hands an installer to the
// launcher, and by the launcher right before it starts the installer.
//
// Depends on nothing but the system (wintrust, crypt32), so that the
// launcher can carry it as well.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "platform/Handle.h"

namespace platform {

struct InstallerTrust {
    // 0 when the installer is trusted; otherwise why not, as a Win32 code
    // (ERROR_FILE_NOT_FOUND for a missing file, ...) or an HRESULT of the
    // trust provider (TRUST_E_NOSIGNATURE, TRUST_E_BAD_DIGEST,
    // CERT_E_UNTRUSTEDROOT, CERT_E_WRONG_USAGE, ...; TRUST_E_SUBJECT_NOT_TRUSTED
    // for a file that another publisher than the required one signed).
    DWORD error = ERROR_SUCCESS;
    // The file as it was checked, held open for reading with no write or
    // delete sharing, so that it cannot be changed or replaced while the
    // caller still holds this. Invalid when the file could not be opened.
    UniqueHandle file;

    bool Trusted() const { return error == ERROR_SUCCESS; }
};

// Checks the installer at `path`, on the calling thread. With a `required`
// publisher, a file that anybody else signed is refused: the two encoded
// names must be equal (CertCompareCertificateName), so a certificate renewed
// under the same name passes and one of another publisher under the same
// trusted root does not.
//
// Revocation is not checked: it needs the network (revocation lists, OCSP),
// and the check must give a prompt, fixed answer on a machine that cannot
// reach it - the test machines have no network at all. The chain is judged
// at the time the signature is valid for (its timestamp when it has one,
// else now), as the Authenticode provider itself does.
//
// `visit`, when given, is called with `context` and the leaf certificate of
// a file found trusted, while the provider still holds it, for the caller to
// copy what it needs.
using LeafVisitor = void (*)(PCCERT_CONTEXT leaf, void* context);
InstallerTrust CheckInstallerTrust(const wchar_t* path, const CERT_NAME_BLOB* required = nullptr,
                                   LeafVisitor visit = nullptr, void* context = nullptr);

}  // namespace platform
