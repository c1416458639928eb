// The launcher's command line, as the library writes it:
//   PID "SETTINGS_PATH" "INSTALLER_PATH" "INSTALLER_PARAMETERS"
// (the host's process id, then three texts in double quotes, each after one
// blank; nothing inside them is escaped, and the launcher's own name is not
// in front).
#pragma once

#include <string>

struct LauncherArguments {
    std::wstring hostPidText;      // the text before the first blank
    std::wstring settingsPath;     // between the first and the second quote
    std::wstring installerPath;    // between the third and the fourth quote
    // Between the fifth and the last quote, exactly as the library got them:
    // quotes inside the parameters stay.
    std::wstring installerParameters;

    // What the installer is started with: its path in quotes, one blank and
    // the parameters.
    std::wstring InstallerCommandLine() const;
};

LauncherArguments ParseLauncherCommandLine(const std::wstring& commandLine);
