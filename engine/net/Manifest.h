// The update manifest: its raw bytes, its tags (with the language
// sections), and the what's-new page it points to. Nothing is cached: every
// call fetches anew.
//
// Locks: the manifest GET runs under g_manifestFetchLock, the what's-new
// fetch under g_htmlFetchLock; GetWhatsNewHtml takes the manifest lock inside
// the what's-new lock, and nothing takes them the other way round.
#pragma once

#include <string>
#include <windows.h>
#include <oaidl.h>

#include "platform/Sync.h"
#include "platform/WideString.h"
#include "engine/net/HttpFetch.h"
#include "engine/net/ManifestFetch.h"

// Module objects: the what's-new page's lock and handles (the manifest's
// are in ManifestFetch.h).
extern platform::CriticalSection g_htmlFetchLock;  // serialises Update_GetHTML
extern InternetHandles g_htmlHandles;              // Update_GetHTML only

// Update_GetXml: the body copied into `buf` (at most bufSize - 1 bytes and a
// zero byte; nothing without a buffer or with bufSize <= 0). Returns the
// body's length + 1, 0 on failure.
int GetManifestXml(int bufSize, char* buf);

// Update_GetXmlTag after its type check: the value of `tagName` in the
// configured language's section, else under the root, written into *value
// (overwritten, not cleared). A tag name or language that is not a plain XML
// name is refused before any fetch. A manifest that does not parse is
// reported with 1610 (ERROR_BAD_CONFIGURATION). One GET per call. Takes COM
// on the calling thread when it has none.
bool GetManifestTag(const platform::WString& tagName, VARIANT* value);

// Update_GetHTML: the page named by what_is_new_link, decoded from UTF-8,
// as a new VT_BSTR in *html (overwritten, not cleared). The response must
// announce its length.
bool GetWhatsNewHtml(VARIANT* html);
