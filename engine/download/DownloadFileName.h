// The name a downloaded installer gets on disk: taken from the link, refused
// unless it is a plain file name, and made unique in its folder by claiming
// it, never by looking first.
#pragma once

#include <windows.h>

#include "platform/Handle.h"
#include "platform/WideString.h"

// The link's text after its last "/" (all of it without one), exactly as it
// stands: query text is not removed and nothing is decoded.
platform::WString DownloadFileName(const platform::WString& linkPath);

// True when `name` names a file directly inside a folder and means the same
// there on every Windows file system: not empty, none of \ / : ? * " < > |,
// no control character, no "..", not ending in "." or " " (the system would
// drop them and write another name than the one reported), and no device
// name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$), also not
// before an extension ("NUL.txt").
bool IsPlainFileName(const platform::WString& name);

// `folder` as a full path, relative to the current folder now: the
// download's thread runs later, and the host may have moved on by then.
// "" stays "" (the temporary folder); a folder the system cannot make a
// full path of stays as given, so that its file cannot be made.
platform::WString FullFolderPath(const platform::WString& folder);

// The folder with one backslash at its end.
platform::WString WithTrailingBackslash(const platform::WString& folder);

// The candidate names in the order they are tried: index 0 is the name
// unchanged, index n > 0 inserts "(n-1)" before the extension (from the
// last "." on): setup.exe, setup(0).exe, setup(1).exe, ...; a name without
// "." gets the counter at its end.
platform::WString UniqueCandidate(const platform::WString& name, unsigned int index);

// How many candidates are tried before the claim gives up.
const unsigned int kMaxUniqueCandidates = 10000;

// Creates the first candidate that does not exist yet in `folder` (which
// ends with a backslash) with CREATE_NEW, open for writing and shared for
// reading only, so that an existing file is never opened, truncated or
// overwritten. On success `path` is the file's full path and `file` its
// handle; otherwise the system's code of the failure (ERROR_FILE_EXISTS
// when every candidate exists) and nothing was created.
DWORD ClaimUniqueFile(const platform::WString& folder, const platform::WString& name, platform::WString& path,
                      platform::UniqueHandle& file);
