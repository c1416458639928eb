#include "dialogs/DownloadProgressDialog.h"

#include <algorithm>

#include "engine/settings/LibSettings.h"
#include "engine/settings/LocalizedString.h"
#include "gui/metrics/DpiScale.h"
#include "gui/metrics/TextMetrics.h"
#include "gui/metrics/WindowSize.h"
#include "resources/resource_ids.h"

using platform::WString;

CDownloadProgressDialog::CDownloadProgressDialog() : Dialog(IDD_DOWNLOAD_PROGRESS) {}

CDownloadProgressDialog::~CDownloadProgressDialog() = default;

INT_PTR CDownloadProgressDialog::Run(ProgressHandOver& handOver)
{
    m_handOver = &handOver;
    const INT_PTR result = RunModal(nullptr);
    m_handOver = nullptr;
    // Ignored when the dialog came up: only the first decision counts.
    handOver.SetNever(CreationError());
    return result;
}

void CDownloadProgressDialog::Exchange(platform::DataExchange& exchange)
{
    exchange.Control(IDC_PROGRESS_TEXT, m_staticText);
    exchange.Control(IDC_PROGRESS, m_progress);
    exchange.Control(IDCANCEL, m_btnCancel);
}

BOOL CDownloadProgressDialog::OnInitDialog()
{
    Dialog::OnInitDialog();

    CLibSettings* settings = m_pSettings;
    const WORD language = settings ? LanguageIdFromText(settings->GetLanguage()) : 0;
    WString text;
    WString cancel;
    LoadLocalizedString(text, IDS_PROGRESS_TEXT, language);
    LoadLocalizedString(cancel, IDS_PROGRESS_CANCEL, language);

    if (!m_font)
        m_font = std::make_unique<corvane::gui::CSysFont>();
    // The bar keeps the template's font.
    m_staticText.SetText(text);
    m_staticText.SetFont(m_font->Get(), true);
    m_btnCancel.SetText(cancel);
    m_btnCancel.SetFont(m_font->Get(), true);

    LayOut(text, cancel);
    if (m_handOver && !m_handOver->SetUp(Handle(), m_progress.Handle())) {
        End(IDCANCEL);  // the download has ended or stopped waiting for it
        return FALSE;
    }
    // The focus goes to the first tab stop: Cancel.
    return TRUE;
}

// Sizes the window to the text in the message font and the screen's scale,
// and centres the text at the top, Cancel at the bottom and the bar in the
// space between them. Lengths are dialog units of the message font's "A".
void CDownloadProgressDialog::LayOut(const WString& text, const WString& cancel)
{
    g_dpiScale.EnsureInitialized();
    CSize base;
    {
        corvane::gui::CSysFont measuring;
        base = GetCharSize(measuring.Get());
    }
    const int mx = HorizontalDialogUnits(7, base);  // side margin
    const int my = VerticalDialogUnits(7, base);    // top and bottom margin
    const int gap = VerticalDialogUnits(7, base);
    const int h = VerticalDialogUnits(12, base);    // the bar's and the button's height
    const int minButton = HorizontalDialogUnits(50, base);

    const int bw = CalcButtonWidth({cancel}, minButton);
    const CSize textSize = MeasureText(m_font->Get(), text);
    const int tw = textSize.cx;
    const int th = textSize.cy;
    m_staticText.Resize(tw, th);
    m_btnCancel.Resize(bw, h);

    const int cw = std::max(static_cast<int>(370.0 * g_dpiScale.ScaleX()), 2 * (mx + tw));
    const int ch = std::max(static_cast<int>(100.0 * g_dpiScale.ScaleY()), th + 2 * (h + gap + my));
    ResizeToClientSize(Handle(), SIZE{cw, ch});
    m_progress.Resize(cw - 2 * mx, h);

    m_staticText.Move((cw - tw) / 2, my);
    m_btnCancel.Move((cw - bw) / 2, ch - h - my);
    m_progress.Move(mx, (th + my) + (ch - 2 * h - 2 * my - th) / 2);
}
