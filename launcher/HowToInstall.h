// The one setting the launcher reads from the host's Settings.xml.
#pragma once

#include <string>

// The integer value of "Settings/HowToInstall2": non-zero means the
// installer runs with its own wizard and the launcher shows nothing. 0 when
// the file or the element cannot be read. COM must be initialised on the
// calling thread.
int ReadHowToInstall2(const std::wstring& settingsPath);
