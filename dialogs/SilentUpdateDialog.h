// The silent-update dialog: the scheduled check has downloaded an update in
// the background and asks whether to relaunch and install it now, install
// it on the next launch, or skip it. It shows the cog picture, a headline
// and a body naming the product and the new version, the buttons that the
// setting VisibleButtons allows, and the automatic-download check box, whose
// every click goes into the settings at once (in memory).
//
// Results (the ids of the buttons): 6 relaunch and install, 7 install on
// next launch (also Enter, and the command 7 that the stop routine posts),
// 5 skip, 2 Esc or the close box, -1 the stop routine's close request or a
// dialog that could not be shown.
#pragma once

#include <memory>
#include <windows.h>

#include "dialogs/RunningDialog.h"
#include "platform/window/Controls.h"
#include "platform/window/Dialog.h"

class CLibSettings;
class GdiPlusSession;
class SilentPicture;

// The bits of VisibleButtons. 0 and 15 show all three buttons; any other
// value shows the buttons whose bits are set (0x4 and higher bits show
// nothing).
const int VB_RELAUNCH_AND_INSTALL = 0x1;
const int VB_INSTALL_ON_NEXT_LAUNCH = 0x2;
const int VB_SKIP_THIS_UPDATE = 0x8;

// Silent-dialog results (besides 2 and -1).
const int SILENT_INSTALL_NOW = 6;
const int SILENT_NEXT_LAUNCH = 7;
const int SILENT_SKIP = 5;

class CLibSilentUpdateDlg : public platform::Dialog {
public:
    // Template 16043; `settings` gives the texts, the buttons shown and the
    // check box, and takes the check box's clicks.
    explicit CLibSilentUpdateDlg(CLibSettings* settings);
    ~CLibSilentUpdateDlg() override;

    // Which buttons a VisibleButtons value shows, as the bits above.
    static int ShownButtons(int visibleButtons);

    CLibSettings* const m_pSettings;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void Exchange(platform::DataExchange& exchange) override;

private:
    void OnBnClickedAutoDownload();
    void OnPaint();
    void ReleasePicture();

    platform::StaticControl m_headline;
    platform::CheckBox m_chkAutoDownload;
    platform::Button m_btnRelaunchAndInstall;
    platform::Button m_btnInstallOnNextLaunch;
    platform::Button m_btnSkip;
    platform::StaticControl m_body;
    // GDI+ from the window's initialisation to its destruction; the picture
    // (null when it could not be loaded) in the same span.
    std::unique_ptr<GdiPlusSession> m_gdiplus;
    std::unique_ptr<SilentPicture> m_pPicture;
};

// The silent-update dialog while it runs (a module record, empty at load).
extern RunningDialog<CLibSilentUpdateDlg> g_pSilentUpdateDlg;

// Asks in the silent-update dialog, modally on the calling thread, owned by
// the settings' parent window (none when the host has attached none), and
// gives its result. While a stop runs, or while another silent dialog is
// up, nothing is shown and the result is -1.
int RunSilentUpdateDialog();
