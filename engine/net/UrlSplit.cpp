#include "engine/net/UrlSplit.h"

#include "platform/Com.h"

using platform::WString;

namespace {

bool StartsWith(const WString& text, const wchar_t* prefix, size_t length)
{
    return text.compare(0, length, prefix) == 0;
}

}  // namespace

void SplitUrlText(const WString& url, WString& host, WString& path, WString& scheme)
{
    // One prefix at most: "https://http://x" must not turn into a plain http
    // fetch of x.
    size_t start = 0;
    if (StartsWith(url, L"https://", 8)) {
        scheme = L"https";
        start = 8;
    } else if (StartsWith(url, L"http://", 7)) {
        scheme = L"http";
        start = 7;
    }
    const size_t slash = url.find(L'/', start);
    if (slash == WString::npos) {
        host = url.substr(start);
        path.clear();
    } else {
        host = url.substr(start, slash - start);
        path = url.substr(slash + 1);
    }
}

bool SplitUrl(WString& host, WString& path, VARIANT url, WString& scheme)
{
    platform::VariantArgument argument(url);
    if (!argument.Is(VT_BSTR))
        return false;
    SplitUrlText(argument.Text(), host, path, scheme);
    return true;
}

WString JoinUrl(const WString& scheme, const WString& host, const WString& path)
{
    return scheme + L"://" + host + L"/" + path;
}

bool IsUsableLinkText(const WString& link)
{
    if (link.size() > kMaxLinkLength)
        return false;
    for (wchar_t c : link) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}
