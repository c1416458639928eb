// The settings object: configuration and run-time state of the engine,
// persisted in part to Settings.xml.
#pragma once

#include <utility>
#include <windows.h>

#include "include/VantrelUpdate.h"
#include "platform/Sync.h"
#include "platform/WideString.h"

using platform::WString;

struct ProxySettings {
    int Type = PROXY_NONE;
    WString Ip;     // the proxy's host
    WString Port;   // decimal digits, kept as text
    WString Login;
    WString Pass;
};

// The fields, in the order of the record. Nobody holds a reference into
// them: they are copied in and out under the settings lock.
struct SettingsFields {
    WString m_manifestHost;
    WString m_manifestPath;
    WString m_manifestScheme;
    WString m_downloadHost;
    WString m_downloadPath;
    WString m_downloadScheme;
    WString m_settingsPath;
    WString UserID;
    WString m_installedVersion;
    WString m_newVersion;
    WString installFilePath;
    WString installFilePathParams;
    bool isRunInstall = false;
    int VisibleButtons = 0;
    bool isEraseSkippedVer = true;
    bool isSendStats = true;
    bool isShowNewVersionDlg = false;
    bool HowToInstallGUI = true;
    bool HowToInstall2 = true;
    bool manualCheckLater = false;
    int timerUpdate = CHECK_ON_LAUNCH;
    SYSTEMTIME m_timerUpdateVal{};  // next scheduled check, UTC
    WString lang;                   // a LANGID as decimal text
    ProxySettings proxy;
    WString ProductName;
    HWND m_pParentWnd = nullptr;    // the host's window, once attached
};

class CLibSettings {
public:
    CLibSettings();
    ~CLibSettings() = default;
    CLibSettings(const CLibSettings&) = delete;
    CLibSettings& operator=(const CLibSettings&) = delete;

    // One field, copied under the lock.
    template <typename T>
    T Get(T SettingsFields::*field)
    {
        platform::ScopedLock hold(m_lock);
        return m_fields.*field;
    }
    template <typename T, typename U>
    void Set(T SettingsFields::*field, U&& value)
    {
        platform::ScopedLock hold(m_lock);
        m_fields.*field = std::forward<U>(value);
    }
    // Several fields changed in one step under the lock. `change` must not
    // call out (no other lock, wait, window or network call).
    template <typename Change>
    void Modify(Change&& change)
    {
        platform::ScopedLock hold(m_lock);
        change(m_fields);
    }
    SettingsFields Snapshot()
    {
        platform::ScopedLock hold(m_lock);
        return m_fields;
    }

    WString GetLanguage() { return Get(&SettingsFields::lang); }
    WString GetProxyIp() { return Get(&SettingsFields::proxy).Ip; }
    WString GetProxyPort() { return Get(&SettingsFields::proxy).Port; }
    WString GetProxyLogin() { return Get(&SettingsFields::proxy).Login; }
    WString GetProxyPassword() { return Get(&SettingsFields::proxy).Pass; }
    WString GetNewVersion() { return Get(&SettingsFields::m_newVersion); }
    WString GetProductName() { return Get(&SettingsFields::ProductName); }

    // Setters of the texts that reach Settings.xml: a text that XML cannot
    // carry is refused (false, nothing changed), since a file holding it
    // could not be read back.
    bool SetPersistedText(WString SettingsFields::*field, const WString& text);
    // The whole proxy in one step; false, and nothing stored, for a type
    // outside PROXY_NONE..PROXY_SOCKS4 or a text that XML cannot carry.
    bool SetProxy(const ProxySettings& proxy);

    // installFilePath as a download writes it (its folder, then its file),
    // left as it is while an installation is prepared for the next launch
    // (isRunInstall): the prepared installer's path, its parameters and
    // HowToInstall2 change only together, when a check prepares or installs
    // another completed download.
    void SetDownloadPath(const WString& path)
    {
        Modify([&](SettingsFields& f) {
            if (!f.isRunInstall)
                f.installFilePath = path;
        });
    }

    // Resets the preferences to their defaults with a new user id, in memory
    // only; a prepared installation (isRunInstall) keeps its HowToInstall2.
    // Always 0.
    int SetDefaults();

    // Settings.xml: Save writes the persisted fields (the HRESULT of the
    // first step that failed, S_OK when written); Load reads them back, or
    // resets to defaults when the file does not load. Load always gives 0.
    // Both take COM on the calling thread themselves when it lacks it. Load
    // assigns only the persisted fields that the file holds, in one step
    // under the lock: the run-time state set meanwhile by other threads
    // stays. A file that exists but could not be read at the last Load
    // (busy, no access, a document type declared) is never replaced: Save
    // then fails with that reading's error.
    HRESULT Save();
    int Load();

private:
    platform::CriticalSection m_lock;
    SettingsFields m_fields;
    // Why Settings.xml could not be read at the last Load; S_OK when it was
    // read, or is missing or does not parse (nothing readable to lose).
    HRESULT m_fileNotRead = S_OK;
};

// A new anonymous user id: a GUID as 36 upper-case characters, no braces.
WString NewUserId();

// The module's settings object (defined with the other module objects).
extern CLibSettings g_settings;
