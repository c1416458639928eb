// The redirects that the fetches follow themselves (the platform's own
// following is off: it follows a redirect to the same URL without end, and
// from https down to http without a word).
#pragma once

#include <windows.h>

#include "platform/WideString.h"

// How many redirects one fetch follows at most.
const unsigned int kMaxRedirects = 10;

// 301, 302, 303, 307 and 308: the statuses that are followed when they
// carry a Location.
bool IsFollowedRedirect(DWORD status);

// The URL that a redirect from `from` (an http or https URL, as JoinUrl
// makes it) with the Location `location` (as the server sent it) leads to:
// a relative Location resolved against `from` without decoding anything,
// the fragment dropped, the scheme in lower case. 0 and `next` set, or the
// code that refuses it, before anything is asked of its server:
// ERROR_INTERNET_UNRECOGNIZED_SCHEME (12006) for a URL that is neither http
// nor https, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR (12040) from https down
// to http, ERROR_INTERNET_INVALID_URL (12005) for a Location or URL that
// holds a control character or is longer than a link may be, or that does
// not resolve.
DWORD ResolveRedirect(const platform::WString& from, const platform::WString& location, platform::WString& next);
