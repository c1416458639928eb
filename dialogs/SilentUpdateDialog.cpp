#include "dialogs/SilentUpdateDialog.h"

#include <cstring>
#include <objidl.h>
#include <gdiplus.h>

#include "dialogs/CloseRequest.h"
#include "engine/host/StopState.h"
#include "engine/settings/LibSettings.h"
#include "engine/settings/LocalizedString.h"
#include "gui/images/GdiPlusSession.h"
#include "gui/images/GpBitmap.h"
#include "gui/images/PngResource.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "platform/ModulePath.h"
#include "resources/resource_ids.h"

using platform::WString;
using namespace Gdiplus;

// The cog picture decoded by GDI+. GDI+ reads a bitmap made from a stream
// lazily, so the bytes stay in a block of their own for as long as the
// bitmap lives; both go together. Made and used while a GdiPlusSession
// holds GDI+.
class SilentPicture {
public:
    SilentPicture() = default;
    ~SilentPicture()
    {
        m_bitmap.Reset();  // before the block it reads from
        if (m_block)
            GlobalFree(m_block);
    }
    SilentPicture(const SilentPicture&) = delete;
    SilentPicture& operator=(const SilentPicture&) = delete;

    // The PNG resource `id` of this module; null when it is missing or does
    // not decode (nothing is kept then).
    static std::unique_ptr<SilentPicture> Load(UINT id)
    {
        const HMODULE module = platform::ThisModule();
        const void* bytes = nullptr;
        DWORD size = 0;
        if (!FindPngResource(module, id, bytes, size))
            return nullptr;

        auto picture = std::make_unique<SilentPicture>();
        picture->m_block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (!picture->m_block)
            return nullptr;
        void* copy = GlobalLock(picture->m_block);
        if (!copy)
            return nullptr;
        std::memcpy(copy, bytes, size);
        GlobalUnlock(picture->m_block);

        platform::ComPtr<IStream> stream;
        // FALSE: the stream leaves the block to the picture.
        if (FAILED(CreateStreamOnHGlobal(picture->m_block, FALSE, stream.Out())) || !stream)
            return nullptr;
        if (DllExports::GdipCreateBitmapFromStream(stream.Get(), picture->m_bitmap.Out()) != Ok ||
            !picture->m_bitmap.Get())
            return nullptr;
        UINT width = 0;
        if (DllExports::GdipGetImageWidth(picture->m_bitmap.Get(), &width) != Ok || width == 0)
            return nullptr;
        return picture;
    }

    // Draws the picture with its top-left corner at (x, y), at the size
    // GDI+ gives it.
    void Draw(HDC dc, int x, int y) const
    {
        GpGraphics* graphics = nullptr;
        if (DllExports::GdipCreateFromHDC(dc, &graphics) != Ok || !graphics)
            return;
        DllExports::GdipDrawImageI(graphics, m_bitmap.Get(), x, y);
        DllExports::GdipDeleteGraphics(graphics);
    }

private:
    HGLOBAL m_block = nullptr;
    GpBitmapOwner m_bitmap;
};

namespace {

// Where the picture sits in the client area, in pixels.
const int kPictureLeft = 15;
const int kPictureTop = 10;

const int kAllButtons = VB_RELAUNCH_AND_INSTALL | VB_INSTALL_ON_NEXT_LAUNCH | VB_SKIP_THIS_UPDATE;

}  // namespace

CLibSilentUpdateDlg::CLibSilentUpdateDlg(CLibSettings* settings) : Dialog(IDD_SILENT_UPDATE), m_pSettings(settings)
{
}

CLibSilentUpdateDlg::~CLibSilentUpdateDlg()
{
    ReleasePicture();
}

int CLibSilentUpdateDlg::ShownButtons(int visibleButtons)
{
    if (visibleButtons == 0 || visibleButtons == 15)
        return kAllButtons;
    return visibleButtons & kAllButtons;
}

void CLibSilentUpdateDlg::Exchange(platform::DataExchange& exchange)
{
    exchange.Control(IDC_SILENT_HEADLINE, m_headline);
    exchange.Control(IDC_SILENT_AUTO_DOWNLOAD, m_chkAutoDownload);
    exchange.Control(IDC_RELAUNCH_AND_INSTALL, m_btnRelaunchAndInstall);
    exchange.Control(IDC_INSTALL_ON_NEXT_LAUNCH, m_btnInstallOnNextLaunch);
    exchange.Control(IDC_SKIP_THIS_UPDATE, m_btnSkip);
    exchange.Control(IDC_SILENT_BODY, m_body);
}

BOOL CLibSilentUpdateDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    g_pSilentUpdateDlg.Publish(Handle());

    // Every field is read on its own, under the settings lock.
    const WORD language = LanguageIdFromText(m_pSettings->GetLanguage());
    WString text;
    m_btnRelaunchAndInstall.SetText(LoadLocalizedString(text, IDS_SILENT_RELAUNCH_INSTALL, language));
    m_btnInstallOnNextLaunch.SetText(LoadLocalizedString(text, IDS_SILENT_NEXT_LAUNCH, language));
    m_btnSkip.SetText(LoadLocalizedString(text, IDS_SILENT_SKIP, language));
    m_chkAutoDownload.SetText(LoadLocalizedString(text, IDS_SILENT_AUTO_DOWNLOAD, language));
    m_chkAutoDownload.SetChecked(m_pSettings->Get(&SettingsFields::isShowNewVersionDlg));

    const WString product = m_pSettings->GetProductName();
    const WString version = m_pSettings->GetNewVersion();
    WString headline;
    LoadLocalizedString(headline, IDS_SILENT_HEADLINE_START, language);
    headline += product;
    headline += LoadLocalizedString(text, IDS_SILENT_HEADLINE_END, language);
    m_headline.SetText(headline);
    m_body.SetText(product + L" " + version + LoadLocalizedString(text, IDS_SILENT_BODY, language));

    // Hidden buttons leave their places empty: nothing moves.
    const int visible = m_pSettings->Get(&SettingsFields::VisibleButtons);
    if (visible != 0 && visible != 15) {
        const int shown = ShownButtons(visible);
        m_btnRelaunchAndInstall.Show((shown & VB_RELAUNCH_AND_INSTALL) != 0);
        m_btnInstallOnNextLaunch.Show((shown & VB_INSTALL_ON_NEXT_LAUNCH) != 0);
        m_btnSkip.Show((shown & VB_SKIP_THIS_UPDATE) != 0);
    }

    // Without GDI+ or the picture the dialog works as well, only without it.
    m_gdiplus = std::make_unique<GdiPlusSession>();
    if (m_gdiplus->Started())
        m_pPicture = SilentPicture::Load(IDB_SILENT_PICTURE);

    // The stop routine's request finds the dialog by its window; the caption
    // is the product name for the user.
    SetText(product);
    // A stop that began before the window was published ends it here, as
    // it would have ended it.
    if (IsStopping())
        End(-1);
    // The first visible tab stop gets the focus: normally button 7.
    return TRUE;
}

bool CLibSilentUpdateDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (code != BN_CLICKED)
        return Dialog::OnCommand(id, code, control);
    switch (id) {
    case IDC_RELAUNCH_AND_INSTALL:
    case IDC_INSTALL_ON_NEXT_LAUNCH:
    case IDC_SKIP_THIS_UPDATE:
        // Also for a hidden button: the stop routine's command 7 and Enter
        // (7 is the default button) choose it all the same.
        End(id);
        return true;
    case IDC_SILENT_AUTO_DOWNLOAD:
        OnBnClickedAutoDownload();
        return true;
    default:
        return Dialog::OnCommand(id, code, control);
    }
}

void CLibSilentUpdateDlg::OnBnClickedAutoDownload()
{
    // In memory only: Settings.xml is written by whoever saves the settings.
    m_pSettings->Set(&SettingsFields::isShowNewVersionDlg, m_chkAutoDownload.Checked());
}

bool CLibSilentUpdateDlg::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result)
{
    switch (message) {
    case WM_CLOSE_REQUEST:
        End(-1);
        result = 0;
        return true;
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_DESTROY:
        // Nothing may reach the window from outside any more, and its
        // picture goes with it.
        g_pSilentUpdateDlg.Withdraw(Handle());
        ReleasePicture();
        return false;
    default:
        return false;
    }
}

void CLibSilentUpdateDlg::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    if (dc && m_pPicture)
        m_pPicture->Draw(dc, kPictureLeft, kPictureTop);
    EndPaint(Handle(), &paint);
}

void CLibSilentUpdateDlg::ReleasePicture()
{
    // The picture before GDI+ ends.
    m_pPicture.reset();
    m_gdiplus.reset();
}

int RunSilentUpdateDialog()
{
    return platform::Guarded(-1, []() -> int {
        if (IsStopping())
            return -1;
        auto dialog = std::make_unique<CLibSilentUpdateDlg>(&g_settings);
        const RunningDialog<CLibSilentUpdateDlg>::ScopedClaim claim(g_pSilentUpdateDlg, dialog.get());
        if (!claim.Held())
            return -1;
        const HWND owner = g_settings.Get(&SettingsFields::m_pParentWnd);
        const INT_PTR result = dialog->RunModal(owner && IsWindow(owner) ? owner : nullptr);
        // A close request that came in after the loop had ended waits for
        // an answer: give it one now (the window is gone; it gets 0).
        MSG pending;
        PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        return static_cast<int>(result);
    });
}
