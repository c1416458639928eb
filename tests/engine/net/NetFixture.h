// What the tests of the fetches and the manifest share: fresh settings, the
// host's OnError calls recorded, URLs on the local update server, and
// manifests written into the server's dynamic folder at run time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/SettingsFixture.h"
#include "tests/support/TestEnv.h"
#include "engine/net/Manifest.h"
#include "engine/settings/LibSettings.h"
#include "engine/net/HttpFetch.h"
#include "engine/net/UrlSplit.h"
#include "include/VantrelUpdate.h"
#include "platform/Sync.h"

using testenv::WriteServedFile;

// `text` as the value of a misbehaviour item in the server's /b/ prefix,
// where "/", ";" and "?" are written encoded.
inline std::wstring PrefixValue(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'/')
            out += L"%2F";
        else if (c == L';')
            out += L"%3B";
        else if (c == L'?')
            out += L"%3F";
        else
            out += c;
    }
    return out;
}

class NetFixture : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetFetchTimeoutForTests(30000);
        SetFetchDeadlineForTests(60000);
        Set_OnError(&NetFixture::RecordError, this);
    }
    void TearDown() override
    {
        Set_OnError(nullptr, nullptr);
        SetFetchTimeoutForTests(30000);
        SetFetchDeadlineForTests(60000);
        SettingsFixture::TearDown();
    }

    static std::wstring PortText(const wchar_t* name) { return std::to_wstring(testenv::Port(name)); }
    static std::wstring HttpUrl(const std::wstring& path) { return L"http://localhost:" + PortText(L"VT_HTTP_PORT") + path; }
    static std::wstring HttpsUrl(const std::wstring& path)
    {
        return L"https://localhost:" + PortText(L"VT_HTTPS_PORT") + path;
    }

    // The manifest URL, split as Update_Init splits it.
    static void UseManifest(const std::wstring& url)
    {
        WString host, path, scheme;
        SplitUrlText(url, host, path, scheme);
        g_settings.Modify([&](SettingsFields& f) {
            f.m_manifestHost = host;
            f.m_manifestPath = path;
            f.m_manifestScheme = scheme;
        });
    }

    static void UseProxy(int type, const std::wstring& ip, int port)
    {
        g_settings.Modify([&](SettingsFields& f) {
            f.proxy.Type = type;
            f.proxy.Ip = ip;
            f.proxy.Port = std::to_wstring(port);
        });
    }

    std::vector<DWORD> Errors()
    {
        platform::ScopedLock hold(m_errorsLock);
        return m_errors;
    }
    void ClearErrors()
    {
        platform::ScopedLock hold(m_errorsLock);
        m_errors.clear();
    }

    static void ExpectRecordEmpty(const InternetHandles& record)
    {
        EXPECT_EQ(nullptr, record.hInternet);
        EXPECT_EQ(nullptr, record.hConnect);
        EXPECT_EQ(nullptr, record.hRequest);
    }

private:
    static void WINAPI RecordError(DWORD code, void* context)
    {
        auto* self = static_cast<NetFixture*>(context);
        platform::ScopedLock hold(self->m_errorsLock);
        self->m_errors.push_back(code);
    }

    platform::CriticalSection m_errorsLock;
    std::vector<DWORD> m_errors;
};

using Codes = std::vector<DWORD>;

// Milliseconds that `call` took.
template <typename Call>
DWORD TimeOf(Call&& call)
{
    const DWORD start = GetTickCount();
    call();
    return GetTickCount() - start;
}
