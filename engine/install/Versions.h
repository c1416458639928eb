// Version texts: comparing an installed version with an offered one, and the
// minimum_version rule that picks the installer's parameters for a check.
//
// A version text is a string of parts separated by "."; empty parts (two dots
// in a row, a leading or trailing dot) are skipped. Each part is read as a
// number: optional white space and sign, then decimal digits, up to the first
// other character; a part that does not begin with a number reads as 0.
//
// CompareVersionTexts(current, candidate), behind CLibProxy::CompareVersions:
// - an empty candidate is older (1);
// - an empty current compares with the host executable's product version
//   (0.0.0.0 when it has none): the first four parts of the candidate, each
//   cut to its low 16 bits (missing parts 0, later parts and letters ignored),
//   against the host's four numbers as unsigned values;
// - otherwise the shorter text is padded with parts "0", the parts before the
//   last compare by number, and the last parts compare by number as well.
//   Only when the last numbers are equal do their final characters decide:
//   a letter ranks below no letter (5a is older than 5), two letters compare
//   by UTF-16 code unit (so "A" is below "a"), and a final character that is
//   neither a digit nor a letter makes them equal. Letters in earlier parts
//   are ignored.
// - Two texts made of dots only have no parts at all; they compare as equal
//   (2), as "0" against "0" does, which is what a text holding no number
//   stands for everywhere else.
#pragma once

#include <functional>
#include <windows.h>

#include "platform/WideString.h"

enum VersionOrder {
    kCandidateNewer = 0,
    kCandidateOlder = 1,  // or the candidate text is empty
    kSameVersion = 2,
};

// The rules above: a VersionOrder. Keeps no state; any thread may call it.
int CompareVersionTexts(const platform::WString& current, const platform::WString& candidate);

// The major number of a version text, for the scheduled check's choice
// between its two roads: the text's first part (leading "." characters are
// skipped; the part runs to the next "." or the end), read as an optional
// sign and decimal digits up to the first other character, wrapping as a
// signed 32-bit number; a part with no leading number, and an empty text,
// give 0.
int MajorVersionNumber(const platform::WString& version);

// The four 16-bit numbers of the host executable's product version (not its
// file version); false when it carries no readable version information.
bool ReadHostProductVersion(WORD (&parts)[4]);

// Reads one manifest tag: true and `value` set when the tag was found. The
// check threads pass their manifest reader; tests pass a table.
using ManifestTagReader = std::function<bool(const wchar_t* tag, platform::WString& value)>;

// How the installer of an update runs, as the minimum_version rule chose
// it: HowToInstall2 (with its wizard), and its parameters unless the rule
// keeps those stored (a forced update without install_params).
struct InstallerChoice {
    bool howToInstall2 = true;
    bool hasParameters = false;
    platform::WString parameters;
};

// The minimum_version rule, run by both check threads once an update was
// found and the host left it to the library. It reads minimum_version and
// then install_params (forced update, or HowToInstallGUI set) or
// silent_install_params, and hands back what it chose in `choice`. It sets
// HowToInstall2 and installFilePathParams in g_settings as well (each under
// the settings lock, which is not held while a tag is read), unless an
// installation is prepared for the next launch: that one's parameters and
// HowToInstall2 change only together with its installer. Returns whether
// the check goes on: false when minimum_version is missing, or when the
// parameters tag of an update that is not forced is missing. A forced update
// whose install_params are missing keeps its earlier parameters and goes on.
bool ApplyMinimumVersionRule(const ManifestTagReader& readTag, InstallerChoice& choice);
