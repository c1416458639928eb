// The new-version dialog: tells the user that a newer version is offered,
// shows the what's-new page in a web browser, and gives the user's choice
// (the choice codes: 0 update now, 1 on next launch, 2 remind me later,
// 3 skip this update). The one resizable dialog of the library: its
// template holds no controls; it makes them when its window is created,
// measures them in the message font and the screen's scale, and lays them
// out with the kit's rows and columns, so that the page grows with the
// window. A blue strip with the side picture runs down its left side.
//
// m_nResult starts at 2 and only the four buttons change it: Esc, Enter on
// no button, the close box and the stop routine's close request leave it.
#pragma once

#include <memory>
#include <windows.h>

#include "dialogs/Explorer1.h"
#include "dialogs/RunningDialog.h"
#include "gui/Geometry.h"
#include "gui/controls/StaticText.h"
#include "gui/controls/WButton.h"
#include "gui/controls/WCheckBox.h"
#include "gui/images/DrawableImage.h"
#include "gui/layout/HLayout.h"
#include "platform/WideString.h"
#include "platform/window/Dialog.h"

class CLibSettings;
class CLayoutItemAdapter;

// The longest caption a page's title gives the dialog.
const size_t kNewVersionCaptionLimit = 128;

// The title of a page as the caption shows it: control characters left
// out, cut at kNewVersionCaptionLimit characters.
platform::WString CaptionFromTitle(const platform::WString& title);

// The work area of the monitor that `window` is on, or nearest to; false
// when it cannot be told. Tests give a small screen through here.
using WorkAreaQuery = bool (*)(HWND window, RECT& workArea);
bool MonitorWorkArea(HWND window, RECT& workArea);
extern WorkAreaQuery g_newVersionWorkArea;

class CNewVersionElasticDialog : public platform::Dialog, private BrowserEvents {
public:
    // Template 16049, owned by `parent` (null: no owner), showing `url`;
    // the texts, the check box and its clicks go through g_settings.
    CNewVersionElasticDialog(const platform::WString& url, HWND parent);
    ~CNewVersionElasticDialog() override;

    // Runs the dialog modally on the calling thread. Its return value says
    // only how the window ended (-1 when it could not be made); the choice
    // is m_nResult.
    INT_PTR DoModal();

    // The choice code for the caller.
    int m_nResult = 2;

    // The two texts as they are shown (on the dialog's thread).
    const corvane::gui::CStaticText& Headline() const { return m_headline; }
    const corvane::gui::CStaticText& Question() const { return m_question; }

protected:
    // Makes, measures and lays out every control, starts the page and gives
    // the window its first size (called when the window is created).
    virtual void CreateControls();
    // The blue strip and its picture.
    virtual void DrawSidePanel(HDC dc);

    void OnOK() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool PreTranslateMessage(MSG& message) override;

private:
    void OnDocumentComplete(IDispatch* document, const platform::WString& url) override;
    void OnBnClickedAutoDownload();
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    // The first client size: the layout's hint but at least the scaled
    // floor, fitted into the work area of the window's monitor by lowering
    // the browser's hint.
    CSize FirstClientSize(const CSize& browserHint);

    platform::WString m_strUrl;
    HWND m_parent;
    CLibSettings* m_pSettings;
    COLORREF m_bkColor;
    CSize m_clientSize;
    CSize m_minTrackSize;
    CSize m_baseUnits;
    std::shared_ptr<corvane::gui::IDrawableImage> m_picture;
    int m_sidePanelWidth = 126;
    int m_pictureTop = 0;
    CExplorer1 m_browser;
    corvane::gui::CStaticText m_headline;
    corvane::gui::CStaticText m_question;
    corvane::gui::CWCheckBox m_chkAutoDownload;
    corvane::gui::CWButton m_btnUpdateNow;
    corvane::gui::CWButton m_btnOnNextLaunch;
    corvane::gui::CWButton m_btnRemindLater;
    corvane::gui::CWButton m_btnSkip;
    CLayoutItemAdapter* m_browserItem = nullptr;  // owned by the layout
    // Last: destroyed first, with the nested layouts, spacers and the
    // browser's adapter it owns.
    CHLayout m_layout;
};

// The new-version dialog while it runs (a module record, empty at load).
extern RunningDialog<CNewVersionElasticDialog> g_pNewVersionDlg;

// Shows the new-version dialog for `url` modally on the calling thread,
// owned by the settings' parent window (none when the host has attached
// none), and gives the choice: m_nResult, which is 2 also when the window
// could not be made or a stop runs. -1 while another new-version dialog is
// up (one at a time).
int RunNewVersionDialog(const platform::WString& url);
