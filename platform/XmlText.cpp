#include "platform/XmlText.h"

namespace platform {

bool IsXmlText(const WString& text)
{
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c < 0x20) {
            if (c != L'\t' && c != L'\n' && c != L'\r')
                return false;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;  // the pair's second half
        } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
