// The download-progress dialog: a text, a progress bar and Cancel, shown
// modally on the progress-dialog thread while the installer downloads. The
// download thread drives it from outside with sent messages: PBM_SETRANGE32
// and PBM_SETPOS to the bar, the percentage as the caption, and WM_CLOSE at
// the end, which ends the dialog with IDCANCEL as Cancel, Esc, Enter and the
// close box do.
//
// One object serves every download (the module's g_downloadProgressDlg): its
// window exists only while Run runs, and its texts, layout and language are
// made anew at each showing.
#pragma once

#include <atomic>
#include <memory>

#include "dialogs/ProgressHandOver.h"
#include "gui/metrics/MessageFont.h"
#include "platform/window/Controls.h"
#include "platform/window/Dialog.h"

class CLibSettings;

class CDownloadProgressDialog : public platform::Dialog {
public:
    // Template 16014, no owner, no settings. Makes no GDI object: the font
    // comes at the first showing (a module-wide object is constructed under
    // the loader lock).
    CDownloadProgressDialog();
    ~CDownloadProgressDialog() override;

    // The settings whose language the texts are shown in; null (the start)
    // means English. Set before the progress-dialog thread is started.
    void SetSettings(CLibSettings* settings) { m_pSettings = settings; }

    // Shows the dialog modally on the calling thread until it ends; the
    // result is IDCANCEL when it is ended by Cancel, Esc, the close box or
    // WM_CLOSE. Tells `handOver`, the download's: Up once the dialog is
    // initialised, Never (with the reason) when it could not be shown. A
    // download that gave up on the window before it came up has it end at
    // once.
    INT_PTR Run(ProgressHandOver& handOver);

protected:
    BOOL OnInitDialog() override;
    void Exchange(platform::DataExchange& exchange) override;

private:
    void LayOut(const platform::WString& text, const platform::WString& cancel);

    std::atomic<CLibSettings*> m_pSettings{nullptr};
    platform::StaticControl m_staticText;
    platform::ProgressBar m_progress;
    platform::Button m_btnCancel;
    std::unique_ptr<corvane::gui::CSysFont> m_font;  // the texts' font, from the first showing on
    ProgressHandOver* m_handOver = nullptr;  // while Run runs
};

// The module's one progress dialog (a module object): shown by the
// progress-dialog thread of every download that shows progress.
extern CDownloadProgressDialog g_downloadProgressDlg;
