// Turning a URL into the host, object path and scheme that a fetch needs,
// and back, and what a link must be for a fetch to use it.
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

// The URL that SplitUrlText split into these parts (with "/" before the
// path, also an empty one: the object a fetch asks for).
platform::WString JoinUrl(const platform::WString& scheme, const platform::WString& host,
                          const platform::WString& path);

// The longest link a fetch uses, in characters.
const size_t kMaxLinkLength = 2083;

// Whether a fetch may use `link` as it stands: no control character
// (U+0000 to U+001F, U+007F) anywhere in it, and at most kMaxLinkLength
// characters. A CR LF would reach the request line as it stands (and add
// headers to it), a NUL would cut the request short of what the caller
// checked, and the platform takes a very long link with no bound on memory.
bool IsUsableLinkText(const platform::WString& link);
