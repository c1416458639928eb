#include "platform/WideString.h"

#include <cstdarg>
#include <cwchar>
#include <new>
#include <vector>

namespace platform {

WString FormatW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list probe;
    va_copy(probe, args);
    const int needed = _vscwprintf(format, probe);
    va_end(probe);
    WString out;
    if (needed > 0) {
        std::vector<wchar_t> buffer(static_cast<size_t>(needed) + 1);
        _vsnwprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    return out;
}

WString Utf8ToWide(const char* data, size_t length)
{
    if (length == 0)
        return WString();
    const int count = MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(length), nullptr, 0);
    if (count <= 0)
        return WString();
    WString out(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(length), &out[0], count);
    return out;
}

std::string WideToUtf8(const WString& text)
{
    if (text.empty())
        return std::string();
    const int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (count <= 0)
        return std::string();
    std::string out(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], count,
                        nullptr, nullptr);
    return out;
}

int ParseLeadingInt(const wchar_t* text, bool lenient)
{
    if (!text)
        return 0;
    if (lenient)
        while (*text == L' ' || (*text >= L'\t' && *text <= L'\r'))
            ++text;
    bool negative = false;
    if (*text == L'-') {
        negative = true;
        ++text;
    } else if (lenient && *text == L'+') {
        ++text;
    }
    unsigned int value = 0;
    while (*text >= L'0' && *text <= L'9') {
        value = value * 10u + static_cast<unsigned int>(*text - L'0');
        ++text;
    }
    return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace platform
