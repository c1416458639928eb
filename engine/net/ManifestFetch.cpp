#include "engine/net/ManifestFetch.h"

#include "platform/WideString.h"
#include "engine/settings/LibSettings.h"

using platform::WString;

bool FetchManifest(std::string& body, const std::function<void()>& opened)
{
    platform::ScopedLock hold(g_manifestFetchLock);
    WString host, path, scheme;
    ProxySettings proxy;
    g_settings.Modify([&](SettingsFields& f) {
        host = f.m_manifestHost;
        path = f.m_manifestPath;
        scheme = f.m_manifestScheme;
        proxy = f.proxy;
    });
    HttpFetch fetch(g_manifestHandles);
    if (!fetch.Open(proxy, host, path, scheme))
        return false;
    if (opened)
        opened();
    BodyRules rules;
    rules.limit = kMaxManifestBytes;
    return fetch.ReadBody(rules, body);
}
