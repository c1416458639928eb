#include "engine/settings/ProxyPassword.h"

#include <vector>
#include <wincrypt.h>

#include "platform/Handle.h"
#include "platform/LastError.h"

using platform::LastErrorResult;

using platform::WString;

namespace {

// Marks the protected form; base64 never contains ':'.
const wchar_t kProtectedPrefix[] = L"dpapi:";
const size_t kPrefixLength = sizeof(kProtectedPrefix) / sizeof(wchar_t) - 1;

}  // namespace

HRESULT ProtectPassword(const WString& password, WString& stored)
{
    if (password.empty()) {
        stored.clear();
        return S_OK;
    }
    DATA_BLOB clear;
    clear.pbData = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password.data()));
    clear.cbData = static_cast<DWORD>(password.size() * sizeof(wchar_t));
    DATA_BLOB sealed{};
    if (!CryptProtectData(&clear, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        return LastErrorResult();
    platform::LocalMemory sealedOwner;
    sealedOwner.Reset(sealed.pbData);

    DWORD length = 0;
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    if (!CryptBinaryToStringW(sealed.pbData, sealed.cbData, flags, nullptr, &length))
        return LastErrorResult();
    std::vector<wchar_t> text(length + 1);
    if (!CryptBinaryToStringW(sealed.pbData, sealed.cbData, flags, text.data(), &length))
        return LastErrorResult();
    stored = WString(kProtectedPrefix) + WString(text.data(), length);
    // Some versions still end the text with a line break.
    while (!stored.empty() && (stored.back() == L'\r' || stored.back() == L'\n'))
        stored.pop_back();
    return S_OK;
}

WString UnprotectPassword(const WString& stored)
{
    if (stored.compare(0, kPrefixLength, kProtectedPrefix) != 0)
        return stored;
    const WString encoded = stored.substr(kPrefixLength);
    DWORD size = 0;
    if (!CryptStringToBinaryW(encoded.c_str(), static_cast<DWORD>(encoded.size()), CRYPT_STRING_BASE64, nullptr,
                              &size, nullptr, nullptr))
        return WString();
    std::vector<BYTE> bytes(size);
    if (!CryptStringToBinaryW(encoded.c_str(), static_cast<DWORD>(encoded.size()), CRYPT_STRING_BASE64,
                              bytes.data(), &size, nullptr, nullptr))
        return WString();
    DATA_BLOB sealed;
    sealed.pbData = bytes.data();
    sealed.cbData = size;
    DATA_BLOB clear{};
    if (!CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &clear))
        return WString();
    platform::LocalMemory clearOwner;
    clearOwner.Reset(clear.pbData);
    WString password(reinterpret_cast<const wchar_t*>(clear.pbData), clear.cbData / sizeof(wchar_t));
    SecureZeroMemory(clear.pbData, clear.cbData);
    return password;
}
