// CLibProxy: the product name that the installer launcher shows as its
// window title, with the operations around versions and the launcher.
#pragma once

#include "../platform/WideString.h"

class CLibProxy {
public:
    platform::WString m_productName;

    // The product version (not the file version) of the executable that
    // started the process, as "%d.%d.%d.%d". False, and `out` unchanged,
    // when that executable carries no readable version information.
    static bool GetHostProductVersion(platform::WString& out);

    // Whether `candidate` is newer than `current`: kCandidateNewer (0),
    // kCandidateOlder (1, also for an empty candidate) or kSameVersion (2).
    // An empty `current` stands for the host executable's product version.
    // Keeps no state; any thread may call it. Versions.h gives the rules.
    static int CompareVersions(platform::WString current, platform::WString candidate);
};
