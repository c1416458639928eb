#include "engine/settings/LibSettings.h"

#include <objbase.h>

#include "platform/XmlText.h"
#include "engine/settings/DataFolder.h"

CLibSettings::CLibSettings()
{
    m_fields.m_settingsPath = DataFilePath(L"Settings.xml");
}

WString NewUserId()
{
    GUID guid;
    if (FAILED(CoCreateGuid(&guid)))
        return WString();
    wchar_t text[40];
    if (StringFromGUID2(guid, text, 40) != 39)
        return WString();
    return WString(text + 1, 36);  // without the braces
}

int CLibSettings::SetDefaults()
{
    const WString userId = NewUserId();
    platform::ScopedLock hold(m_lock);
    SettingsFields& f = m_fields;
    f.UserID = userId;
    f.timerUpdate = CHECK_ON_LAUNCH;
    f.lang.clear();
    f.isEraseSkippedVer = true;
    f.isSendStats = true;
    f.isShowNewVersionDlg = false;
    f.HowToInstallGUI = true;
    // A prepared installation runs as it was prepared: its installer, its
    // parameters and HowToInstall2 change only together.
    if (!f.isRunInstall)
        f.HowToInstall2 = true;
    f.VisibleButtons = 0;
    f.proxy = ProxySettings();
    f.manualCheckLater = false;
    f.ProductName.clear();
    return 0;
}

bool CLibSettings::SetPersistedText(WString SettingsFields::*field, const WString& text)
{
    if (!platform::IsXmlText(text))
        return false;
    Set(field, text);
    return true;
}

bool CLibSettings::SetProxy(const ProxySettings& proxy)
{
    if (proxy.Type < PROXY_NONE || proxy.Type > PROXY_SOCKS4)
        return false;
    for (const WString* text : {&proxy.Ip, &proxy.Port, &proxy.Login, &proxy.Pass}) {
        if (!platform::IsXmlText(*text))
            return false;
    }
    Set(&SettingsFields::proxy, proxy);
    return true;
}
