// The skipped-versions store: the versions the user chose to skip, kept in
// SkippedVersions.xml in the data folder (root SkippedVersions, one `ver`
// element per version, in the order of adding). The file is the state: each
// operation reads it again when it changed since the store last read or
// wrote it, and every change rewrites it whole.
#pragma once

#include <vector>
#include <windows.h>

#include "platform/WideString.h"
#include "engine/stores/XmlStore.h"

struct SkippedVersionFormat;  // the `ver` elements (SkippedVersions.cpp)

class CLibSkippedVersions : public XmlEntryStore<platform::WString, SkippedVersionFormat> {
public:
    // Builds the path and creates the data folder, and the file holding the
    // empty list when it is missing. An existing file is not touched.
    CLibSkippedVersions();

    // Each operation holds the store's lock for its whole read-modify-write
    // and takes COM on the calling thread for its own duration, so it may be
    // called on any thread. No other lock is taken meanwhile.

    // Appends `version` as it stands (no trimming, no duplicate test). A
    // missing or unparsable file is replaced by one holding just this
    // version. A file that cannot be read (busy, no access, a document type
    // declared) or whose root is not SkippedVersions is left as it is and
    // the call fails; so does a version that XML cannot carry (E_INVALIDARG).
    HRESULT Add(const platform::WString& version);

    // Rewrites the file with the empty list; a file that cannot be read is
    // left as it is and the call fails. Called by the installation when
    // isEraseSkippedVer is set.
    HRESULT Clear();

    // The versions in file order. A missing or unparsable file, or one with
    // another root, is an empty list (S_OK); a file that cannot be read
    // fails and leaves `out` as it was.
    HRESULT Read(std::vector<platform::WString>& out);

};

// The module's skipped-versions store (defined with the other module objects).
extern CLibSkippedVersions g_skippedVersions;
