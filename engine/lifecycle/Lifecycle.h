// The start and the end of a host's use of the library.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

// Update_Init after its type checks: `url` and `version` are the texts of
// the two VARIANTs. Returns -1, 0 or 1 as Update_Init does.
int InitializeLibrary(const platform::WString& url, const platform::WString& version);

// Update_Close: stops running work, then writes Settings.xml.
HRESULT CloseLibrary();
