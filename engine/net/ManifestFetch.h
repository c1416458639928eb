// The manifest's one GET, shared by the manifest exports and the snapshot a
// check reads its tags from.
#pragma once

#include <functional>
#include <string>

#include "platform/Sync.h"
#include "engine/net/HttpFetch.h"

// Module objects: the manifest fetch's lock and handles.
extern platform::CriticalSection g_manifestFetchLock;  // serialises the manifest GET
extern InternetHandles g_manifestHandles;              // Update_GetXml, Update_GetXmlTag, the checks

// One GET of the manifest (the parts that Update_Init split) into `body`,
// bounded at kMaxManifestBytes, under g_manifestFetchLock. `opened`, when
// given, runs once the server has answered with a status that lets the body
// be read. False when it failed; the failure has been reported through
// OnError as the fetch's error exit does.
bool FetchManifest(std::string& body, const std::function<void()>& opened = {});
