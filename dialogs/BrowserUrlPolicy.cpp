#include "dialogs/BrowserUrlPolicy.h"

namespace {

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool IsSchemeCharacter(wchar_t c)
{
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
}

// C0 controls, DEL and the C1 controls.
bool IsControlCharacter(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool EqualsIgnoringCase(const platform::WString& text, const wchar_t* ascii)
{
    size_t i = 0;
    for (; ascii[i]; ++i) {
        if (i >= text.size())
            return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != ascii[i])
            return false;
    }
    return i == text.size();
}

}  // namespace

bool IsNavigableUrl(const platform::WString& url)
{
    if (url.empty() || !IsAsciiLetter(url[0]))
        return false;
    for (wchar_t c : url) {
        if (IsControlCharacter(c))
            return false;
    }
    size_t colon = 0;
    while (colon < url.size() && IsSchemeCharacter(url[colon]))
        ++colon;
    if (colon >= url.size() || url[colon] != L':')
        return false;
    const platform::WString scheme = url.substr(0, colon);
    if (EqualsIgnoringCase(scheme, L"http") || EqualsIgnoringCase(scheme, L"https"))
        return true;
    return EqualsIgnoringCase(url, L"about:blank");
}
