// Which addresses the what's-new browser may open: http and https pages and
// the empty page about:blank. Everything else (file:, javascript:, res:, mk:,
// UNC and plain paths, other schemes) would let a page, or a manifest link,
// reach the user's files or run code outside the web's rules, so it is
// refused before the browser sees it and cancelled when the browser is about
// to navigate there.
#pragma once

#include "platform/WideString.h"

// True for an address the browser may open. The scheme is compared without
// regard to case; an address that begins with anything but the scheme's
// first letter (a blank, a backslash) or holds a control character anywhere
// is refused, since the browser would strip or reinterpret those.
bool IsNavigableUrl(const platform::WString& url);
