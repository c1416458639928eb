#include "engine/settings/LocalizedString.h"

#include "platform/ModulePath.h"
#include "engine/settings/LibSettings.h"

using platform::WString;

namespace {

const WORD kEnglish = 1033;

// The entry `id` of the string table in exactly this language. A string
// block holds 16 entries, each a length in UTF-16 units followed by that
// many units; the lookup never reads past the resource's size.
bool FindString(UINT id, WORD langId, WString& out)
{
    const HMODULE module = platform::ThisModule();
    HRSRC resource = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), langId);
    if (!resource)
        return false;
    HGLOBAL loaded = LoadResource(module, resource);
    const auto* units = loaded ? static_cast<const WCHAR*>(LockResource(loaded)) : nullptr;
    if (!units)
        return false;
    const size_t total = SizeofResource(module, resource) / sizeof(WCHAR);
    size_t at = 0;
    for (UINT index = 0; index < id % 16; ++index) {
        if (at >= total)
            return false;
        at += 1 + units[at];
    }
    if (at >= total)
        return false;
    const size_t length = units[at];
    if (length == 0 || at + 1 + length > total)
        return false;
    out.assign(units + at + 1, length);
    return true;
}

}  // namespace

WString& LoadLocalizedString(WString& out, UINT id, WORD langId)
{
    out.clear();
    if (langId == 0)
        langId = kEnglish;
    if (!FindString(id, langId, out) && langId != kEnglish)
        FindString(id, kEnglish, out);
    return out;
}

WORD LanguageIdFromText(const WString& lang)
{
    return static_cast<WORD>(static_cast<unsigned int>(platform::ParseLeadingInt(lang)) & 0xFFFFu);
}

WORD ConfiguredLanguageId()
{
    return LanguageIdFromText(g_settings.GetLanguage());
}
