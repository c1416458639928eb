// Texts of the library's string table in the configured language.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

// The text `id` in language `langId` (0 stands for English, 1033); a text
// missing in that language (no block, or a zero-length entry) comes in
// English, and an id that exists in no language gives an empty text. `out`
// is emptied first and returned. Reads the resource anew at every call; safe
// on any thread.
platform::WString& LoadLocalizedString(platform::WString& out, UINT id, WORD langId);

// The LANGID that the settings field `lang` stands for: the low 16 bits of
// the decimal number at its start (0 when it does not begin with one).
WORD LanguageIdFromText(const platform::WString& lang);

// The configured language, read anew from the settings object.
WORD ConfiguredLanguageId();
