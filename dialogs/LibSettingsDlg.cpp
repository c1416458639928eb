#include "dialogs/LibSettingsDlg.h"

#include "include/VantrelUpdate.h"
#include "platform/ModulePath.h"
#include "platform/XmlText.h"
#include "engine/settings/LibSettings.h"
#include "engine/settings/LocalizedString.h"
#include "resources/resource_ids.h"

using platform::WString;

namespace {

// Overwrites a text's characters before letting it go, so that a password
// does not linger in freed memory.
void WipeText(WString& text)
{
    if (!text.empty())
        SecureZeroMemory(&text[0], text.size() * sizeof(wchar_t));
    text.clear();
}

// One field of the stored proxy, copied under the settings lock (the proxy
// record is not copied whole, so that no extra copy of the password is made
// for reading another field).
WString StoredProxyText(CLibSettings& settings, WString ProxySettings::*field)
{
    WString text;
    settings.Modify([&](SettingsFields& f) { text = f.proxy.*field; });
    return text;
}

int StoredProxyType(CLibSettings& settings)
{
    int type = PROXY_NONE;
    settings.Modify([&](SettingsFields& f) { type = f.proxy.Type; });
    return type;
}

// Stores one proxy text under the settings lock, unless XML could not carry
// it: Settings.xml could not be read back, so the stored value stays.
void StoreProxyText(CLibSettings& settings, WString ProxySettings::*field, const WString& text)
{
    if (!platform::IsXmlText(text))
        return;
    settings.Modify([&](SettingsFields& f) { f.proxy.*field = text; });
}

// A text of the string table by id alone, in the language the system picks
// for this module's resources, without the English fallback. Used for the
// two hidden check boxes only.
WString PlainString(UINT id)
{
    const wchar_t* text = nullptr;
    const int length = LoadStringW(platform::ThisModule(), id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 && text ? WString(text, static_cast<size_t>(length)) : WString();
}

bool IsChecked(const platform::CheckBox& box)
{
    return box.Send(BM_GETCHECK) != BST_UNCHECKED;
}

}  // namespace

CLibSettingsDlg::CLibSettingsDlg() : Dialog(IDD_LIB_SETTINGS) {}

CLibSettingsDlg::~CLibSettingsDlg()
{
    WipePassword();
}

INT_PTR CLibSettingsDlg::DoModal(HWND owner)
{
    if (!m_pSettings)
        return -1;
    const INT_PTR result = RunModal(owner);
    WipePassword();
    return result;
}

void CLibSettingsDlg::WipePassword()
{
    WipeText(m_strProxyPassword);
}

void CLibSettingsDlg::Exchange(platform::DataExchange& exchange)
{
    exchange.Text(IDC_PROXY_LABEL, m_strProxyLabel);
    exchange.Text(IDC_IP_LABEL, m_strIpLabel);
    exchange.Text(IDC_PORT_LABEL, m_strPortLabel);
    exchange.Control(IDC_PROXY_TYPE, m_cbProxyType);
    exchange.Text(IDC_PROXY_IP, m_strProxyIp);
    exchange.Text(IDC_PROXY_PORT, m_strProxyPort);
    exchange.Text(IDC_LOGIN_LABEL, m_strLoginLabel);
    exchange.Text(IDC_PASSWORD_LABEL, m_strPasswordLabel);
    exchange.Text(IDC_PROXY_LOGIN, m_strProxyLogin);
    exchange.Text(IDC_PROXY_PASSWORD, m_strProxyPassword);
    exchange.Control(IDC_SAVE, m_btnSave);
    exchange.Control(IDC_SETTINGS_CANCEL, m_btnCancel);
    exchange.Text(IDC_CHECK_FREQUENCY_LABEL, m_strCheckLabel);
    exchange.Control(IDC_CHECK_FREQUENCY, m_cbCheckFrequency);
    exchange.Control(IDC_AUTO_DOWNLOAD, m_chkAutoDownload);
    exchange.Control(IDC_SEND_STATS, m_chkSendStats);
    exchange.Control(IDC_ERASE_SKIPPED, m_chkEraseSkipped);
    exchange.Control(IDC_ALWAYS_SHOW_WIZARD, m_chkAlwaysShowWizard);
    exchange.Control(IDC_PROXY_GROUP, m_grpProxy);
    exchange.Control(IDC_AUTH_GROUP, m_grpAuth);
    exchange.Control(IDC_PROXY_IP, m_edtProxyIp);
    exchange.Control(IDC_PROXY_PORT, m_edtProxyPort);
    exchange.Control(IDC_PROXY_LOGIN, m_edtProxyLogin);
    exchange.Control(IDC_PROXY_PASSWORD, m_edtProxyPassword);
}

BOOL CLibSettingsDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    CLibSettings& settings = *m_pSettings;
    const WORD lang = LanguageIdFromText(settings.GetLanguage());
    WString text;

    SetText(LoadLocalizedString(text, IDS_SETTINGS_CAPTION, lang));
    LoadLocalizedString(m_strProxyLabel, IDS_SETTINGS_PROXY, lang);
    LoadLocalizedString(m_strIpLabel, IDS_SETTINGS_IP, lang);
    LoadLocalizedString(m_strPortLabel, IDS_SETTINGS_PORT, lang);
    LoadLocalizedString(m_strLoginLabel, IDS_SETTINGS_LOGIN, lang);
    LoadLocalizedString(m_strPasswordLabel, IDS_SETTINGS_PASSWORD, lang);
    LoadLocalizedString(m_strCheckLabel, IDS_SETTINGS_CHECK_FOR_UPDATES, lang);
    MembersToControls();

    for (UINT id = IDS_PROXY_TYPE_NONE; id <= IDS_PROXY_TYPE_SOCKS4; ++id)
        m_cbProxyType.AddItem(LoadLocalizedString(text, id, lang));
    const int type = StoredProxyType(settings);
    if (type >= PROXY_NONE && type <= PROXY_SOCKS4)
        m_cbProxyType.Select(type);
    OnCbnSelchangeProxyType();

    for (UINT id = IDS_CHECK_NO; id <= IDS_CHECK_MONTHLY; ++id)
        m_cbCheckFrequency.AddItem(LoadLocalizedString(text, id, lang));
    const int frequency = settings.Get(&SettingsFields::timerUpdate);
    if (frequency >= CHECK_NO && frequency <= CHECK_MONTHLY)
        m_cbCheckFrequency.Select(frequency);

    m_chkAutoDownload.SetText(LoadLocalizedString(text, IDS_SETTINGS_AUTO_DOWNLOAD, lang));
    m_chkAutoDownload.SetChecked(settings.Get(&SettingsFields::isShowNewVersionDlg));
    m_chkSendStats.SetText(PlainString(IDS_SETTINGS_SEND_STATS));
    m_chkSendStats.SetChecked(settings.Get(&SettingsFields::isSendStats));
    m_chkEraseSkipped.SetText(PlainString(IDS_SETTINGS_ERASE_SKIPPED));
    m_chkEraseSkipped.SetChecked(settings.Get(&SettingsFields::isEraseSkippedVer));
    m_chkAlwaysShowWizard.SetText(LoadLocalizedString(text, IDS_SETTINGS_ALWAYS_WIZARD, lang));
    m_chkAlwaysShowWizard.SetChecked(settings.Get(&SettingsFields::HowToInstallGUI));

    m_grpProxy.SetText(LoadLocalizedString(text, IDS_SETTINGS_PROXY_GROUP, lang));
    m_grpAuth.SetText(LoadLocalizedString(text, IDS_SETTINGS_AUTH_GROUP, lang));
    m_btnSave.SetText(LoadLocalizedString(text, IDS_SETTINGS_OK, lang));
    m_btnCancel.SetText(LoadLocalizedString(text, IDS_SETTINGS_CANCEL, lang));

    // The system puts the focus on the first enabled tab stop: the address
    // when a proxy is used, else the proxy-type list.
    return TRUE;
}

void CLibSettingsDlg::OnCbnSelchangeProxyType()
{
    CLibSettings& settings = *m_pSettings;
    const int selected = m_cbProxyType.Selected();
    WipePassword();
    if (selected == PROXY_NONE) {
        m_strProxyIp.clear();
        m_strProxyPort.clear();
        m_strProxyLogin.clear();
    } else {
        m_strProxyIp = StoredProxyText(settings, &ProxySettings::Ip);
        m_strProxyPort = StoredProxyText(settings, &ProxySettings::Port);
        m_strProxyLogin = StoredProxyText(settings, &ProxySettings::Login);
        if (selected != PROXY_SOCKS4)
            m_strProxyPassword = StoredProxyText(settings, &ProxySettings::Pass);
    }
    const bool proxyUsed = selected != PROXY_NONE;
    m_edtProxyIp.Enable(proxyUsed);
    m_edtProxyPort.Enable(proxyUsed);
    m_edtProxyLogin.Enable(proxyUsed);
    m_edtProxyPassword.Enable(proxyUsed && selected != PROXY_SOCKS4);
    MembersToControls();
    // From here on the password lives in its edit only; saving reads it back.
    WipePassword();
}

void CLibSettingsDlg::OnBnClickedSave()
{
    CLibSettings& settings = *m_pSettings;
    ControlsToMembers();  // disabled edits included

    const int type = m_cbProxyType.Selected();
    if (type >= PROXY_NONE && type <= PROXY_SOCKS4)
        settings.Modify([type](SettingsFields& f) { f.proxy.Type = type; });
    StoreProxyText(settings, &ProxySettings::Ip, m_strProxyIp);
    StoreProxyText(settings, &ProxySettings::Port, m_strProxyPort);
    StoreProxyText(settings, &ProxySettings::Login, m_strProxyLogin);
    StoreProxyText(settings, &ProxySettings::Pass, m_strProxyPassword);
    WipePassword();

    const int frequency = m_cbCheckFrequency.Selected();
    if (frequency >= CHECK_NO && frequency <= CHECK_MONTHLY)
        settings.Set(&SettingsFields::timerUpdate, frequency);

    settings.Set(&SettingsFields::HowToInstallGUI, IsChecked(m_chkAlwaysShowWizard));
    settings.Set(&SettingsFields::isShowNewVersionDlg, IsChecked(m_chkAutoDownload));
    End(IDOK);
}

void CLibSettingsDlg::OnBnClickedCancel()
{
    OnCancel();
}

void CLibSettingsDlg::OnOK()
{
    OnBnClickedSave();
}

bool CLibSettingsDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == IDC_PROXY_TYPE && code == CBN_SELCHANGE) {
        OnCbnSelchangeProxyType();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_SAVE) {
        OnBnClickedSave();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_SETTINGS_CANCEL) {
        OnBnClickedCancel();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

bool CLibSettingsDlg::OnMessage(UINT message, WPARAM, LPARAM, LRESULT&)
{
    // The masked edit is emptied before it goes, so its text is not left in
    // the window's memory.
    if (message == WM_DESTROY)
        m_edtProxyPassword.SetText(WString());
    return false;
}
