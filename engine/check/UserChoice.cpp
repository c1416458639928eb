#include "engine/check/UserChoice.h"

#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "engine/check/UpdateDialogs.h"
#include "engine/host/Callbacks.h"
#include "engine/net/Manifest.h"
#include "engine/net/ManifestSnapshot.h"

using platform::WString;

namespace {

// what_is_new_link from a manifest fetch of the caller's own.
bool FetchWhatsNewLink(WString& link)
{
    platform::Variant value;
    if (!GetManifestTag(L"what_is_new_link", value.Get()))
        return false;
    if (value.Value().vt != VT_BSTR && FAILED(VariantChangeType(value.Get(), value.Get(), 0, VT_BSTR)))
        return false;
    link = value.Text();
    return true;
}

}  // namespace

int AskUserChoice(const WString& whatsNewUrl, const ManifestSnapshot* manifest)
{
    WString link = whatsNewUrl;
    if (link.empty()) {
        const bool found = manifest ? manifest->TagText(L"what_is_new_link", link) : FetchWhatsNewLink(link);
        if (!found)
            return CHOICE_NONE;
    }
    int choice = CHOICE_NONE;
    if (CallOnUserChoice(&choice))
        return choice;  // the page is the host's business then
    return ShowNewVersionDialog(link);
}

int CheckedChoice(int choice)
{
    return choice >= CHOICE_NONE && choice <= CHOICE_SKIP ? choice : CHOICE_NONE;
}
