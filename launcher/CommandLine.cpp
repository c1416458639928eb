#include "launcher/CommandLine.h"

#include <vector>

std::wstring LauncherArguments::InstallerCommandLine() const
{
    return L"\"" + installerPath + L"\" " + installerParameters;
}

namespace {

// The text between the quotes at `first` and `second` (indexes into
// `quotes`); to the end of the line when `second` is missing, empty when
// `first` is.
std::wstring Between(const std::wstring& text, const std::vector<size_t>& quotes, size_t first, size_t second)
{
    if (first >= quotes.size())
        return std::wstring();
    const size_t begin = quotes[first] + 1;
    const size_t end = second < quotes.size() ? quotes[second] : text.size();
    return end > begin ? text.substr(begin, end - begin) : std::wstring();
}

}  // namespace

LauncherArguments ParseLauncherCommandLine(const std::wstring& commandLine)
{
    LauncherArguments arguments;
    const size_t blank = commandLine.find(L' ');
    if (blank != std::wstring::npos)
        arguments.hostPidText = commandLine.substr(0, blank);

    std::vector<size_t> quotes;
    for (size_t at = commandLine.find(L'"'); at != std::wstring::npos; at = commandLine.find(L'"', at + 1))
        quotes.push_back(at);
    arguments.settingsPath = Between(commandLine, quotes, 0, 1);
    arguments.installerPath = Between(commandLine, quotes, 2, 3);
    // The parameters end at the last quote, so quotes of their own pass
    // through; when the fifth quote is the last one there are none.
    if (quotes.size() > 5)
        arguments.installerParameters = Between(commandLine, quotes, 4, quotes.size() - 1);
    return arguments;
}
