#include "engine/net/Manifest.h"

#include <algorithm>
#include <cstring>

#include "platform/Com.h"
#include "platform/XmlDocument.h"
#include "engine/host/Callbacks.h"
#include "engine/net/HttpFetch.h"
#include "engine/net/ManifestFetch.h"
#include "engine/settings/LibSettings.h"
#include "engine/net/ManifestSnapshot.h"
#include "engine/net/UrlSplit.h"

using platform::WString;

int GetManifestXml(int bufSize, char* buf)
{
    const bool hasBuffer = buf != nullptr && bufSize > 0;
    std::string body;
    if (!FetchManifest(body, [&] {
            if (hasBuffer)
                std::memset(buf, 0, static_cast<size_t>(bufSize));
        }))
        return 0;
    if (hasBuffer) {
        const size_t copied = std::min(body.size(), static_cast<size_t>(bufSize) - 1);
        std::memcpy(buf, body.data(), copied);
        buf[copied] = '\0';
    }
    return static_cast<int>(body.size() + 1);
}

bool GetManifestTag(const WString& tagName, VARIANT* value)
{
    // A tag or section name that is not a plain XML name is refused before
    // anything is fetched.
    if (!value || !platform::IsPlainXmlName(tagName))
        return false;
    const WString lang = g_settings.GetLanguage();
    const WString section = L"L" + lang;
    if (!lang.empty() && !platform::IsPlainXmlName(section))
        return false;

    platform::ScopedComInit com;
    if (!com.Usable())
        return false;
    ManifestSnapshot manifest;
    return manifest.Fetch() && manifest.Tag(tagName, value);
}

bool GetWhatsNewHtml(VARIANT* html)
{
    if (!html)
        return false;
    platform::ScopedLock hold(g_htmlFetchLock);
    platform::Variant link;
    if (!GetManifestTag(L"what_is_new_link", link.Get()))
        return false;
    WString host, path, scheme;
    if (!SplitUrl(host, path, link.Detach(), scheme))
        return false;

    HttpFetch fetch(g_htmlHandles);
    if (!fetch.Open(g_settings.Get(&SettingsFields::proxy), host, path, scheme))
        return false;
    BodyRules rules;
    rules.lengthRequired = true;
    rules.limit = kMaxWhatsNewBytes;
    std::string body;
    if (!fetch.ReadBody(rules, body))
        return false;
    const size_t end = std::min(body.find('\0'), body.size());
    *html = platform::Variant::MakeBstr(platform::Utf8ToWide(body.data(), end));
    return true;
}
