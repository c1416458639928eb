#include "dialogs/NewVersionDialog.h"

#include <algorithm>
#include <vector>

#include "dialogs/CloseRequest.h"
#include "engine/install/LibProxy.h"
#include "engine/host/StopState.h"
#include "engine/settings/LibSettings.h"
#include "engine/settings/LocalizedString.h"
#include "gui/images/PngElastic.h"
#include "gui/layout/LayoutItemAdapter.h"
#include "gui/layout/VLayout.h"
#include "gui/metrics/DpiScale.h"
#include "gui/metrics/MessageFont.h"
#include "gui/metrics/TextMetrics.h"
#include "gui/metrics/WindowSize.h"
#include "platform/ExportBarrier.h"
#include "platform/Gdi.h"
#include "resources/resource_ids.h"

using platform::WString;

namespace {

const COLORREF kSidePanelColour = RGB(7, 137, 230);
const DWORD kBrowserStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x200;

// Every `from` in `text` replaced by `to`, from left to right; what `to`
// brings in is not searched again.
void ReplaceAll(WString& text, const WString& from, const WString& to)
{
    size_t at = 0;
    while ((at = text.find(from, at)) != WString::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// A length of a 96-DPI screen on this one, truncated.
int Scaled(int length, double scale)
{
    return static_cast<int>(length * scale);
}

}  // namespace

bool MonitorWorkArea(HWND window, RECT& workArea)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    HMONITOR where = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (!where || !GetMonitorInfoW(where, &monitor))
        return false;
    workArea = monitor.rcWork;
    return true;
}

WorkAreaQuery g_newVersionWorkArea = MonitorWorkArea;

WString CaptionFromTitle(const WString& title)
{
    WString caption;
    for (wchar_t c : title) {
        if (caption.size() == kNewVersionCaptionLimit)
            break;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            continue;
        caption += c;
    }
    // A pair cut in two would show as a broken character.
    if (!caption.empty() && caption.back() >= 0xD800 && caption.back() <= 0xDBFF)
        caption.pop_back();
    return caption;
}

CNewVersionElasticDialog::CNewVersionElasticDialog(const WString& url, HWND parent)
    : Dialog(IDD_NEW_VERSION),
      m_strUrl(url),
      m_parent(parent),
      m_pSettings(&g_settings),
      m_bkColor(GetSysColor(COLOR_BTNFACE))
{
    corvane::gui::CSysFont font;
    m_baseUnits = GetCharSize(font.Get());
}

CNewVersionElasticDialog::~CNewVersionElasticDialog() = default;

INT_PTR CNewVersionElasticDialog::DoModal()
{
    const INT_PTR ended = RunModal(m_parent && IsWindow(m_parent) ? m_parent : nullptr);
    g_pNewVersionDlg.Withdraw(Handle());
    return ended;
}

void CNewVersionElasticDialog::CreateControls()
{
    g_dpiScale.EnsureInitialized();
    const double scaleX = g_dpiScale.ScaleX();
    const double scaleY = g_dpiScale.ScaleY();
    auto h = [this](int n) { return HorizontalDialogUnits(n, m_baseUnits); };
    auto v = [this](int n) { return VerticalDialogUnits(n, m_baseUnits); };

    const WORD language = LanguageIdFromText(m_pSettings->GetLanguage());
    WString text;
    SetText(LoadLocalizedString(text, IDS_NEWVER_CAPTION, language));
    m_bkColor = GetSysColor(COLOR_BTNFACE);

    m_picture = corvane::gui::CPngElastic::CreateForDpi(g_dpiScale.Percent());
    m_sidePanelWidth = 126;
    if (m_picture) {
        m_sidePanelWidth = m_picture->GetSize().cx;
        m_pictureTop = v(4);
    }

    m_headline.Create(Handle());
    m_question.Create(Handle());

    WString headline;
    WString question;
    LoadLocalizedString(headline, IDS_NEWVER_HEADLINE, language);
    LoadLocalizedString(question, IDS_NEWVER_QUESTION, language);
    const WString product = m_pSettings->GetProductName();
    const WString newVersion = m_pSettings->GetNewVersion();
    WString oldVersion = m_pSettings->Get(&SettingsFields::m_installedVersion);
    if (oldVersion.empty())
        CLibProxy::GetHostProductVersion(oldVersion);  // stays empty without version information
    // "{product}" first: a product name that holds "{new_version}" has it
    // replaced as well.
    ReplaceAll(headline, L"{product}", product);
    ReplaceAll(headline, L"{new_version}", newVersion);
    ReplaceAll(question, L"{old_version}", oldVersion);
    m_headline.SetText(headline);
    m_question.SetText(question);

    // Four buttons of one size.
    corvane::gui::CWButton* const buttons[] = {&m_btnUpdateNow, &m_btnOnNextLaunch, &m_btnRemindLater, &m_btnSkip};
    const UINT ids[] = {IDC_UPDATE_NOW, IDC_ON_NEXT_LAUNCH, IDC_REMIND_LATER, IDC_SKIP};
    const UINT captionIds[] = {IDS_NEWVER_UPDATE_NOW, IDS_NEWVER_NEXT_LAUNCH, IDS_NEWVER_REMIND_LATER,
                               IDS_NEWVER_SKIP};
    std::vector<WString> captions;
    for (UINT id : captionIds)
        captions.push_back(LoadLocalizedString(text, id, language));
    const CSize buttonSize(CalcButtonWidth(captions, h(50)), v(12));
    for (size_t i = 0; i < 4; ++i) {
        buttons[i]->Create(Handle(), ids[i]);
        buttons[i]->SetSize(buttonSize);
        buttons[i]->SetText(captions[i]);
    }

    // Resetting first: a dialog shown again starts from an empty tree.
    m_layout.Reset();
    auto row = std::make_unique<CHLayout>();
    row->AddHorizontalSpacing(0).stretchX = 1;  // takes the surplus: the buttons go right
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0)
            row->AddHorizontalSpacing(h(4));
        row->AddItem(buttons[i], false);
    }

    const CSize browserHint(Scaled(420, scaleX), Scaled(280, scaleY));
    m_browser.Create(L"IExplore", kBrowserStyle, RECT{0, 0, browserHint.cx, browserHint.cy}, Handle(), IDC_BROWSER);
    m_browser.SetEvents(this);
    auto browserItem = std::make_unique<CLayoutItemAdapter>(&m_browser);
    browserItem->SetFixedHint(browserHint);
    // Without a browser (no HTML engine) the area simply stays empty; an
    // address it may not open is not opened.
    m_browser.Navigate(m_strUrl);

    m_chkAutoDownload.Create(Handle());
    m_chkAutoDownload.SetText(LoadLocalizedString(text, IDS_NEWVER_AUTO_DOWNLOAD, language));
    m_chkAutoDownload.Send(BM_SETCHECK,
                           m_pSettings->Get(&SettingsFields::isShowNewVersionDlg) ? BST_CHECKED : BST_UNCHECKED);

    m_layout.AddHorizontalSpacing(m_sidePanelWidth);
    auto column = std::make_unique<CVLayout>();
    column->AddItem(&m_headline, false);
    column->AddVerticalSpacing(v(4));
    column->AddItem(&m_question, false);
    column->AddVerticalSpacing(v(7));
    m_browserItem = browserItem.get();
    LayoutParams& browserParams = column->AddItem(browserItem.release(), true);
    browserParams.stretchX = 1;
    browserParams.stretchY = 1;
    column->AddVerticalSpacing(v(7));
    column->AddItem(&m_chkAutoDownload, false);
    column->AddVerticalSpacing(v(7));
    column->AddItem(row.release(), true).stretchX = 1;
    LayoutParams& columnParams = m_layout.AddItem(column.release(), true);
    columnParams.stretchX = 1;
    columnParams.stretchY = 1;
    columnParams.marginX = h(7);
    columnParams.marginY = v(7);

    m_clientSize = FirstClientSize(browserHint);
    m_minTrackSize = ResizeToClientSize(Handle(), m_clientSize);
}

CSize CNewVersionElasticDialog::FirstClientSize(const CSize& browserHint)
{
    const CSize floor(Scaled(600, g_dpiScale.ScaleX()), Scaled(420, g_dpiScale.ScaleY()));
    CSize hint = m_layout.GetSizeHint();
    CSize client(std::max(hint.cx, floor.cx), std::max(hint.cy, floor.cy));

    // The work area of the monitor the window opens on, less its frame: the
    // whole window, and so every button, must be reachable there.
    RECT work{};
    if (!g_newVersionWorkArea(m_parent && IsWindow(m_parent) ? m_parent : Handle(), work))
        return client;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(Style()), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
    const CSize room(std::max(0L, (work.right - work.left) - (frame.right - frame.left)),
                     std::max(0L, (work.bottom - work.top) - (frame.bottom - frame.top)));
    if (client.cx > room.cx || client.cy > room.cy) {
        // A stretch item never shrinks below its hint: the browser gives up
        // the space by a lower hint.
        CSize lowered = browserHint;
        if (hint.cx > room.cx)
            lowered.cx = std::max(0L, browserHint.cx - (hint.cx - room.cx));
        if (hint.cy > room.cy)
            lowered.cy = std::max(0L, browserHint.cy - (hint.cy - room.cy));
        m_browserItem->SetFixedHint(lowered);
        client.cx = std::min(client.cx, room.cx);
        client.cy = std::min(client.cy, room.cy);
    }
    SetWindowPos(Handle(), nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return client;
}

void CNewVersionElasticDialog::DrawSidePanel(HDC dc)
{
    platform::FillSolid(dc, RECT{0, 0, m_sidePanelWidth, m_clientSize.cy}, kSidePanelColour);
    if (m_picture)
        m_picture->Draw(dc, 0, m_pictureTop);
}

void CNewVersionElasticDialog::OnOK()
{
    // Enter on no button: the dialog ends, the choice stays.
    End(IDOK);
}

bool CNewVersionElasticDialog::OnCommand(WORD id, WORD code, HWND control)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_UPDATE_NOW:
        case IDC_ON_NEXT_LAUNCH:
        case IDC_REMIND_LATER:
        case IDC_SKIP:
            m_nResult = id - IDC_UPDATE_NOW;
            End(IDOK);
            return true;
        case IDC_NEWVER_AUTO_DOWNLOAD:
            OnBnClickedAutoDownload();
            return true;
        default:
            break;
        }
    }
    return Dialog::OnCommand(id, code, control);
}

void CNewVersionElasticDialog::OnBnClickedAutoDownload()
{
    // In memory at once; Settings.xml is written by the engine later.
    const bool checked = m_chkAutoDownload.Send(BM_GETCHECK) == BST_CHECKED;
    m_pSettings->Set(&SettingsFields::isShowNewVersionDlg, checked);
}

bool CNewVersionElasticDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_CREATE:
        if (DefaultProcessing(message, wParam, lParam) == -1) {
            result = -1;
            return true;
        }
        // Published first, so that a stop that begins from here on finds
        // the window; one that began before is seen below.
        g_pNewVersionDlg.Publish(Handle());
        CreateControls();
        if (IsStopping())
            End(-1);
        result = 0;
        return true;
    case WM_ERASEBKGND: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        RECT clip{};
        GetClipBox(dc, &clip);
        platform::FillSolid(dc, clip, m_bkColor);
        result = TRUE;
        return true;
    }
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        result = 0;
        return true;
    case WM_GETMINMAXINFO:
        if (m_minTrackSize.cx > 0 && m_minTrackSize.cy > 0) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = m_minTrackSize.cx;
            info->ptMinTrackSize.y = m_minTrackSize.cy;
        }
        result = 0;
        return true;
    case WM_CLOSE_REQUEST:
        // Ends as the close box does: the choice stays.
        End(-1);
        result = 0;
        return true;
    case WM_DESTROY:
        g_pNewVersionDlg.Withdraw(Handle());
        return false;
    default:
        return false;
    }
}

bool CNewVersionElasticDialog::PreTranslateMessage(MSG& message)
{
    return m_browser.PreTranslateMessage(&message);
}

void CNewVersionElasticDialog::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED)
        return;
    m_clientSize = CSize(cx, cy);
    m_layout.SetSize(m_clientSize);
}

void CNewVersionElasticDialog::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    if (dc) {
        const RECT client = ClientRect();
        platform::FillSolid(dc, client, m_bkColor);
        DrawSidePanel(dc);
    }
    EndPaint(Handle(), &paint);
}

void CNewVersionElasticDialog::OnDocumentComplete(IDispatch* document, const WString&)
{
    // A page without a title, or one whose title cannot be read, keeps the
    // caption.
    WString title;
    if (!document || FAILED(CExplorer1::DocumentTitle(document, title)))
        return;
    const WString caption = CaptionFromTitle(title);
    if (!caption.empty())
        SetText(caption);
}

int RunNewVersionDialog(const WString& url)
{
    return platform::Guarded(-1, [&]() -> int {
        const HWND owner = g_settings.Get(&SettingsFields::m_pParentWnd);
        auto dialog = std::make_unique<CNewVersionElasticDialog>(url, owner);
        const RunningDialog<CNewVersionElasticDialog>::ScopedClaim claim(g_pNewVersionDlg, dialog.get());
        if (!claim.Held())
            return -1;
        // While a stop runs no dialog comes up: the choice is then the one
        // the stop gives an open dialog.
        if (!IsStopping())
            dialog->DoModal();
        // A close request that came in after the loop had ended waits for
        // an answer: give it one now (the window is gone; it gets 0).
        MSG pending;
        PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        return dialog->m_nResult;
    });
}
