// The data folder: the machine's common application-data folder, then
// "Vantrel", then the host executable's file name (extension included).
#pragma once

#include "platform/WideString.h"

// The full path of `fileName` in the data folder; the folders are created
// when they are missing.
platform::WString DataFilePath(const wchar_t* fileName);
