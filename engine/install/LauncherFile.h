// The launcher's file: written out of the library's resources into a new
// private folder under the temporary folder for every launch, the folders of
// earlier launches removed, and the command line it is started with.
#pragma once

#include <windows.h>

#include "platform/Handle.h"
#include "platform/WideString.h"

using platform::WString;

// Writes the launcher into a new folder of its own under the temporary
// folder and gives its path; empty, with `error` set, when that fails.
// `held` keeps the written file open without delete sharing until the
// caller has started it (starting it is allowed), so that another launch's
// clean-up cannot remove it first. Once written, the launcher folders that
// earlier launches left are removed (see RemoveEarlierLaunchers).
WString ExtractProxy(DWORD& error, platform::UniqueHandle& held);

// Removes the launcher folders under `temporary` (with its trailing
// backslash) that earlier launches left, except the folder named `keep`:
// only folders whose name is one ExtractProxy gives, that are no link, and
// whose proxy.exe is a plain file that can be deleted. A launcher that still
// runs (or is held) cannot be deleted, so its folder stays; a folder that
// holds anything else keeps that and stays; a folder without proxy.exe may
// be a launch under way and is left alone.
void RemoveEarlierLaunchers(const WString& temporary, const WString& keep);

// The full path of Settings.xml, the file the launcher reads HowToInstall2
// from.
WString GetSettingsFilePath();

// The launcher's command line: PID "SETTINGS" "INSTALLER" "PARAMETERS", as
// long as it needs to be. Nothing inside the texts is escaped; the launcher
// takes the parameters up to the last quote.
WString BuildLauncherCommandLine(DWORD hostPid, const WString& settingsPath, const WString& installerPath,
                                 const WString& installerParams);
