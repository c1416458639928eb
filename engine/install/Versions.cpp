#include "engine/install/Versions.h"

#include <vector>
#include <windows.h>

#include "platform/ModulePath.h"
#include "engine/settings/LibSettings.h"

using platform::ParseLeadingInt;
using platform::WString;

bool ReadHostProductVersion(WORD (&parts)[4])
{
    const WString path = platform::ModuleFilePath();
    if (path.empty())
        return false;
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    if (size == 0)
        return false;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data()))
        return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return false;
    parts[0] = HIWORD(fixed->dwProductVersionMS);
    parts[1] = LOWORD(fixed->dwProductVersionMS);
    parts[2] = HIWORD(fixed->dwProductVersionLS);
    parts[3] = LOWORD(fixed->dwProductVersionLS);
    return true;
}

namespace {

std::vector<WString> SplitParts(const WString& text)
{
    std::vector<WString> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find(L'.', start);
        if (dot == WString::npos)
            dot = text.size();
        if (dot > start)
            parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

int PartNumber(const WString& part)
{
    return ParseLeadingInt(part, true);
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Against the host's own version: four unsigned 16-bit numbers.
int CompareWithHostVersion(const WString& candidate)
{
    WORD host[4] = {0, 0, 0, 0};
    ReadHostProductVersion(host);  // no version information: 0.0.0.0
    const std::vector<WString> parts = SplitParts(candidate);
    for (size_t i = 0; i < 4; ++i) {
        const WORD offered = i < parts.size() ? static_cast<WORD>(PartNumber(parts[i]) & 0xFFFF) : 0;
        if (host[i] != offered)
            return host[i] > offered ? kCandidateOlder : kCandidateNewer;
    }
    return kSameVersion;
}

// The last parts: numbers first; equal numbers are told apart by the final
// characters.
int CompareLastParts(const WString& a, const WString& b)
{
    const int numberA = PartNumber(a);
    const int numberB = PartNumber(b);
    if (numberA != numberB)
        return numberA > numberB ? kCandidateOlder : kCandidateNewer;
    const wchar_t lastA = a.back();
    const wchar_t lastB = b.back();
    const bool letterA = IsCharAlphaW(lastA) != FALSE;
    const bool letterB = IsCharAlphaW(lastB) != FALSE;
    if (IsDigit(lastA) && IsDigit(lastB))
        return kSameVersion;
    if (letterA && IsDigit(lastB))
        return kCandidateNewer;  // 5a, then 5
    if (IsDigit(lastA) && letterB)
        return kCandidateOlder;  // 5, then 5a
    if (letterA && letterB) {
        if (lastA == lastB)
            return kSameVersion;
        return lastA > lastB ? kCandidateOlder : kCandidateNewer;
    }
    return kSameVersion;
}

}  // namespace

int CompareVersionTexts(const WString& current, const WString& candidate)
{
    if (candidate.empty())
        return kCandidateOlder;
    if (current.empty())
        return CompareWithHostVersion(candidate);

    std::vector<WString> a = SplitParts(current);
    std::vector<WString> b = SplitParts(candidate);
    if (a.empty() && b.empty())
        return kSameVersion;  // dots only on both sides: no number at all
    while (a.size() < b.size())
        a.push_back(L"0");
    while (b.size() < a.size())
        b.push_back(L"0");

    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const int numberA = PartNumber(a[i]);
        const int numberB = PartNumber(b[i]);
        if (numberA != numberB)
            return numberA > numberB ? kCandidateOlder : kCandidateNewer;
    }
    return CompareLastParts(a.back(), b.back());
}

int MajorVersionNumber(const WString& version)
{
    size_t at = version.find_first_not_of(L'.');
    if (at == WString::npos)
        return 0;
    bool negative = false;
    if (version[at] == L'+' || version[at] == L'-') {
        negative = version[at] == L'-';
        ++at;
    }
    unsigned int number = 0;  // wraps as the platform's conversion does
    for (; at < version.size() && version[at] >= L'0' && version[at] <= L'9'; ++at)
        number = number * 10u + static_cast<unsigned int>(version[at] - L'0');
    if (negative)
        number = 0u - number;
    return static_cast<int>(number);
}

bool ApplyMinimumVersionRule(const ManifestTagReader& readTag, InstallerChoice& choice)
{
    WString minimum;
    if (!readTag(L"minimum_version", minimum))
        return false;
    const WString installed = g_settings.Get(&SettingsFields::m_installedVersion);
    const bool forced = CompareVersionTexts(installed, minimum) == kCandidateNewer;
    choice = InstallerChoice();
    choice.howToInstall2 = forced || g_settings.Get(&SettingsFields::HowToInstallGUI);
    g_settings.Modify([&](SettingsFields& f) {
        if (!f.isRunInstall)
            f.HowToInstall2 = choice.howToInstall2;
    });

    choice.hasParameters =
        readTag(choice.howToInstall2 ? L"install_params" : L"silent_install_params", choice.parameters);
    if (choice.hasParameters) {
        g_settings.Modify([&](SettingsFields& f) {
            if (!f.isRunInstall)
                f.installFilePathParams = choice.parameters;
        });
        return true;
    }
    return forced;  // a forced update keeps its earlier parameters
}
