// Wide strings: the library keeps all text as UTF-16 in std::wstring and
// needs only a handful of operations beyond it.
#pragma once

#include <string>
#include <windows.h>

namespace platform {

using WString = std::wstring;

// printf-style formatting into a new string of the needed size.
WString FormatW(const wchar_t* format, ...);

// UTF-8 <-> UTF-16. Ill-formed UTF-8 becomes U+FFFD, as MultiByteToWideChar
// with flags 0 does; the input ends at its length, not at a zero byte.
WString Utf8ToWide(const char* data, size_t length);
std::string WideToUtf8(const WString& text);

// The decimal number at the start of the text: an optional minus sign, then
// digits; reading stops at the first other character and a text that does
// not begin with a number gives 0. Overflow wraps, as a 32-bit register does.
// With `lenient`, leading white space and a plus sign are accepted as well.
int ParseLeadingInt(const wchar_t* text, bool lenient = false);
inline int ParseLeadingInt(const WString& text, bool lenient = false)
{
    return ParseLeadingInt(text.c_str(), lenient);
}

// Text held by a BSTR; a NULL BSTR is the empty text.
inline WString FromBstr(BSTR value)
{
    return value ? WString(value, SysStringLen(value)) : WString();
}

}  // namespace platform
