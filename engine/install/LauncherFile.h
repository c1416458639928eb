// The launcher's file: written out of the library's resources into a new
// private folder under the temporary folder for every launch, with the
// publisher it is to require beside it, the folders of earlier launches
// removed, and the command line it is started with.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "platform/Handle.h"
#include "platform/WideString.h"

using platform::WString;

// The files of a launcher that is not started yet, held open without delete
// sharing (starting the launcher is allowed), so that another launch's
// clean-up cannot remove them first. Kept until the launcher runs.
struct LauncherHold {
    platform::UniqueHandle launcher;
    platform::UniqueHandle publisher;
};

// Writes the launcher into a new folder of its own under the temporary
// folder, with the publisher an installer must have beside it (null: none
// required; see launcher/PublisherHandOver.h), and gives the launcher's
// path; empty, with `error` set, when either cannot be written whole (then
// nothing is left behind). Once written, the launcher folders that earlier
// launches left are removed (see RemoveEarlierLaunchers).
WString ExtractProxy(const CERT_NAME_BLOB* publisher, DWORD& error, LauncherHold& held);

// Removes the launcher folders under `temporary` (with its trailing
// backslash) that earlier launches left, except the folder named `keep`:
// only folders whose name is one ExtractProxy gives, that are no link, and
// whose proxy.exe is a plain file that can be deleted, which goes with the
// publisher beside it. A launcher that still runs (or is held) cannot be
// deleted, so its folder stays whole; a folder that holds anything else
// keeps that and stays; a folder without proxy.exe may be a launch under
// way and is left alone.
void RemoveEarlierLaunchers(const WString& temporary, const WString& keep);

// The full path of Settings.xml, the file the launcher reads HowToInstall2
// from.
WString GetSettingsFilePath();

// The launcher's command line: PID "SETTINGS" "INSTALLER" "PARAMETERS", as
// long as it needs to be. Nothing inside the texts is escaped; the launcher
// takes the parameters up to the last quote.
WString BuildLauncherCommandLine(DWORD hostPid, const WString& settingsPath, const WString& installerPath,
                                 const WString& installerParams);
