#include "engine/net/Redirect.h"

#include <wininet.h>

#include "engine/net/UrlSplit.h"

using platform::WString;

namespace {

wchar_t AsciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool IsFollowedRedirect(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

DWORD ResolveRedirect(const WString& from, const WString& location, WString& next)
{
    // Checked as it came too: the resolving could drop what it cannot take.
    if (!IsUsableLinkText(location))
        return ERROR_INTERNET_INVALID_URL;
    // Never decoded: ICU_DECODE would turn %0D%0A into CR LF.
    wchar_t combined[kMaxLinkLength + 2] = {};
    DWORD length = static_cast<DWORD>(kMaxLinkLength + 2);
    if (!InternetCombineUrlW(from.c_str(), location.c_str(), combined, &length, ICU_NO_ENCODE))
        return ERROR_INTERNET_INVALID_URL;  // too long for a link, or no URL at all
    WString url(combined);
    const size_t fragment = url.find(L'#');
    if (fragment != WString::npos)
        url.erase(fragment);

    // The scheme as the resolving left it, compared in any case.
    const size_t colon = url.find(L':');
    if (colon == WString::npos)
        return ERROR_INTERNET_INVALID_URL;
    for (size_t i = 0; i < colon; ++i)
        url[i] = AsciiLower(url[i]);
    const WString scheme = url.substr(0, colon);
    if (scheme != L"http" && scheme != L"https")
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    if (url.compare(colon, 3, L"://") != 0)
        return ERROR_INTERNET_INVALID_URL;
    if (scheme == L"http" && from.compare(0, 8, L"https://") == 0)
        return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
    if (!IsUsableLinkText(url))
        return ERROR_INTERNET_INVALID_URL;
    next = url;
    return ERROR_SUCCESS;
}
