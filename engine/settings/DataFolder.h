// The data folder: the machine's common application-data folder, then
// "Vantrel", then the host executable's file name (extension included).
#pragma once

#include <windows.h>

#include "platform/WideString.h"

// The full path of `fileName` in the data folder; the folders are created
// when they are missing. Empty when the common application-data folder or
// the host's file name cannot be found: the files then have no place, and
// every read or write of them fails (nothing is ever written elsewhere, such
// as the root of the current drive).
platform::WString DataFilePath(const wchar_t* fileName);

// Where the common application-data folder lies: S_OK and its path, or why
// it cannot be found. The platform's own answer unless a test put another
// query in its place; the previous query is handed back.
using CommonDataFolderQuery = HRESULT (*)(platform::WString& folder);
CommonDataFolderQuery ReplaceCommonDataFolderQuery(CommonDataFolderQuery query);
