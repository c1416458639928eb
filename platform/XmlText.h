// Whether a text can be stored in an XML 1.0 document and read back.
#pragma once

#include "platform/WideString.h"

namespace platform {

// False when the text holds a character that XML 1.0 cannot carry: a control
// character other than tab, CR and LF, U+FFFE or U+FFFF, or a surrogate that
// is not part of a pair. Stores refuse such texts instead of writing a file
// that no longer parses.
bool IsXmlText(const WString& text);

}  // namespace platform
