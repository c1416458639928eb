// Turning a URL into the host, object path and scheme that a fetch needs.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "platform/WideString.h"

// Splits `url` (VT_BSTR; a NULL BSTR is the empty text). The VARIANT belongs
// to SplitUrl and is cleared on every path, so callers pass a copy.
//   scheme: "https" or "http" when the text starts with "https://" or
//           "http://" (case-sensitive; only one of them is removed);
//           otherwise left as it was.
//   host:   the rest up to its first "/", exactly as written: "www." is kept
//           and an explicit port stays as "host:port" (the fetch separates
//           it). Without a "/" the whole rest is the host.
//   path:   the text after that "/" (query included, nothing decoded); empty
//           without one.
// False only when the VARIANT is not VT_BSTR; no output is changed then.
bool SplitUrl(platform::WString& host, platform::WString& path, VARIANT url, platform::WString& scheme);

// The same on a plain text; never fails.
void SplitUrlText(const platform::WString& url, platform::WString& host, platform::WString& path,
                  platform::WString& scheme);
