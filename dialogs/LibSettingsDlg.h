// The settings dialog: the end user's check frequency, automatic download,
// installation wizard and proxy. Shown modally on the host's thread by
// Update_ShowConfigDlg; it reads the settings object when it opens and
// writes into it (in memory, each field under the settings lock) only when
// the user saves. Settings.xml is written by the engine, never here.
//
// Saving: the Save button, and Enter anywhere but on the Cancel button.
// Esc, the close box and Cancel store nothing. The two check boxes the
// template keeps hidden (statistics, clearing the skipped versions) are
// filled but never written back: nobody can change them here, and writing
// them would undo what the host set through the exports meanwhile.
//
// The proxy password appears only in its masked edit: the strings that
// held it are wiped once the dialog has ended.
#pragma once

#include "platform/WideString.h"
#include "platform/window/Controls.h"
#include "platform/window/Dialog.h"

class CLibSettings;

class CLibSettingsDlg : public platform::Dialog {
public:
    CLibSettingsDlg();
    ~CLibSettingsDlg() override;

    // Runs the dialog on the calling thread, owned by `owner` (may be null).
    // IDOK when the user saved, IDCANCEL when not, -1 when the dialog could
    // not be shown (m_pSettings not set, or the dialog is already showing).
    INT_PTR DoModal(HWND owner);

    // The settings the dialog shows and changes; set before DoModal.
    CLibSettings* m_pSettings = nullptr;

    // Exchanged with the six label statics.
    platform::WString m_strProxyLabel;
    platform::WString m_strIpLabel;
    platform::WString m_strPortLabel;
    platform::WString m_strLoginLabel;
    platform::WString m_strPasswordLabel;
    platform::WString m_strCheckLabel;
    platform::ComboBox m_cbProxyType;
    // Exchanged with the four proxy edits.
    platform::WString m_strProxyIp;
    platform::WString m_strProxyPort;
    platform::WString m_strProxyLogin;
    platform::WString m_strProxyPassword;
    platform::Button m_btnSave;
    platform::Button m_btnCancel;
    platform::ComboBox m_cbCheckFrequency;
    platform::CheckBox m_chkAutoDownload;
    platform::CheckBox m_chkSendStats;
    platform::CheckBox m_chkEraseSkipped;
    platform::CheckBox m_chkAlwaysShowWizard;
    platform::StaticControl m_grpProxy;
    platform::StaticControl m_grpAuth;
    // The four proxy edits, enabled and disabled by the proxy type.
    platform::EditControl m_edtProxyIp;
    platform::EditControl m_edtProxyPort;
    platform::EditControl m_edtProxyLogin;
    platform::EditControl m_edtProxyPassword;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    // IDOK (Enter outside the push buttons): saves as the Save button does.
    void OnOK() override;
    void Exchange(platform::DataExchange& exchange) override;

    // Refills the proxy edits for the selected type and enables or disables
    // them: none empties and disables all four; SOCKS4 reloads address, port
    // and login and empties and disables the password; HTTP, HTTPS and no
    // selection reload all four and enable them.
    void OnCbnSelchangeProxyType();
    // Stores the shown values into the settings and ends with IDOK.
    void OnBnClickedSave();
    // Ends with IDCANCEL, storing nothing.
    void OnBnClickedCancel();

private:
    void WipePassword();
};

// The module's settings dialog (defined with the other module objects): no
// window exists until Update_ShowConfigDlg shows it.
extern CLibSettingsDlg g_settingsDlg;
