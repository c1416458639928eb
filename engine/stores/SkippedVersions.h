// The skipped-versions store: the versions the user chose to skip, kept in
// SkippedVersions.xml in the data folder (root SkippedVersions, one `ver`
// element per version, in the order of adding). The file is the state: every
// operation reloads it, every change rewrites it whole.
#pragma once

#include <vector>
#include <windows.h>

#include "platform/Sync.h"
#include "platform/WideString.h"

class CLibSkippedVersions {
public:
    // Builds the path and creates the data folder, and the file holding the
    // empty list when it is missing (plain file calls, no COM: this runs
    // while the library is being loaded). An existing file is not touched.
    CLibSkippedVersions();
    CLibSkippedVersions(const CLibSkippedVersions&) = delete;
    CLibSkippedVersions& operator=(const CLibSkippedVersions&) = delete;

    // Each operation holds the store's lock for its whole read-modify-write
    // and takes COM on the calling thread for its own duration, so it may be
    // called on any thread. No other lock is taken meanwhile.

    // Appends `version` as it stands (no trimming, no duplicate test). A
    // missing or unparsable file is replaced by one holding just this
    // version. A file that cannot be read now (busy, no access) or whose root
    // is not SkippedVersions is left as it is and the call fails.
    HRESULT Add(const platform::WString& version);

    // Rewrites the file with the empty list. Called by the installation when
    // isEraseSkippedVer is set.
    HRESULT Clear();

    // The versions in file order. A missing or unparsable file, or one with
    // another root, is an empty list (S_OK); a file that cannot be read now
    // fails and leaves `out` as it was.
    HRESULT Read(std::vector<platform::WString>& out);

private:
    // Callers hold m_lock and have COM. Load empties m_versions first.
    HRESULT Load();
    HRESULT Save();

    std::vector<platform::WString> m_versions;  // working copy of the file, under m_lock
    platform::WString m_path;
    platform::CriticalSection m_lock;
};

// The module's skipped-versions store (defined with the other module objects).
extern CLibSkippedVersions g_skippedVersions;
