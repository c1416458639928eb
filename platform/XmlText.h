// Texts in XML documents the library writes itself: whether a text can be
// stored and read back, and the text as the document's character data.
#pragma once

#include <string>

#include "platform/WideString.h"

namespace platform {

// False when the text holds a character that XML 1.0 cannot carry: a control
// character other than tab, CR and LF, U+FFFE or U+FFFF, or a surrogate that
// is not part of a pair. Stores refuse such texts instead of writing a file
// that no longer parses.
bool IsXmlText(const WString& text);

// Appends `text`, which must pass IsXmlText, to `out` as the character data
// of an element in UTF-8: '&', '<' and '>' escaped, and CR written as a
// character reference, since a parser turns a CR in the markup into LF.
void AppendXmlText(const WString& text, std::string& out);

}  // namespace platform
