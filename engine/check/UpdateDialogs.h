// The library's two update dialogs as the check road shows them, each
// modally on the calling thread (a check thread, or the host's thread for
// Update_ShowUpdateDlg), owned by the settings' parent window.
#pragma once

#include "platform/WideString.h"

// The new-version dialog with the what's-new page at `whatsNewUrl`: a choice
// code, 2 (remind me later) unless one of its choice buttons was pressed,
// and 2 when the dialog cannot be created or a stop runs; -1 while another
// new-version dialog is up.
int ShowNewVersionDialog(const platform::WString& whatsNewUrl);

// The silent-update dialog for an update downloaded in the background:
// 6 install now, 7 install on next launch, 5 skip, 2 closed, -1 ended by a
// stop's close request, not created, or not shown because a stop runs.
int ShowSilentUpdateDialog();

// For tests only (not exported): answers in place of the silent-update
// dialog (nullptr: the dialog again); gives back the one used before.
using SilentUpdateAnswer = int (*)();
SilentUpdateAnswer SetSilentUpdateAnswerForTests(SilentUpdateAnswer answer);
