// The publisher the library hands the launcher. By the time the launcher
// looks, the host may have exited and its file may have been replaced by the
// installer, so the library reads the host's signature before it starts the
// launcher and leaves what it found in a file beside it, in the launcher's
// private folder: the encoded subject name of the host executable's signer,
// or nothing when the host carries no valid signature (then any trusted
// installer may start). The library writes it for every launch, before the
// launcher itself.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "platform/Handle.h"

inline constexpr wchar_t kPublisherFileName[] = L"publisher";

struct PublisherHandOver {
    // Far more than any certificate's name; a larger file is not the
    // library's.
    static constexpr DWORD kLargest = 64 * 1024;

    platform::LocalMemory memory;  // holds what was read
    CERT_NAME_BLOB name{};         // what was read: a view into `memory`

    // The publisher an installer must have; null when none is required.
    const CERT_NAME_BLOB* Required() const { return name.cbData ? &name : nullptr; }
};

// Reads the hand-over at `path`, or, without one, the hand-over beside the
// running program, into `out`. Returns 0, or why it could not be read
// (ERROR_FILE_NOT_FOUND when the library left none): a launcher that cannot
// tell which publisher is required starts nothing.
DWORD ReadPublisherHandOver(PublisherHandOver& out, const wchar_t* path = nullptr);
