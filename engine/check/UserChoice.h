// The user's choice for an offered update: from the host's OnUserChoice, or
// else from the library's new-version dialog.
#pragma once

#include "platform/WideString.h"

class ManifestSnapshot;

// Update_ShowUpdateDlg after its type check, on the calling thread. An empty
// `whatsNewUrl` stands for the manifest's what_is_new_link, read from
// `manifest` (a check's own fetch) or, when that is null, from a fetch of
// its own; without that tag nothing is chosen (-1) and nobody is asked. With
// OnUserChoice registered, the host's answer as it left it (preset -1), and
// no dialog; otherwise the new-version dialog's choice.
int AskUserChoice(const platform::WString& whatsNewUrl, const ManifestSnapshot* manifest);

// A choice as the checks act on it: -1 to 3 as they are, anything else -1.
int CheckedChoice(int choice);
