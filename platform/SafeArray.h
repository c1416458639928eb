// Texts handed to a caller in a SAFEARRAY of BSTRs.
#pragma once

#include <vector>
#include <windows.h>
#include <oaidl.h>

#include "platform/WideString.h"

namespace platform {

// Appends `texts`, in order, to the array `*list` designates: a new
// one-dimensional VT_BSTR array from index 0 when *list is NULL (it then
// belongs to the caller), otherwise the caller's own array when it is a
// one-dimensional VT_BSTR array that can grow (after its last element,
// keeping its lower bound). All or nothing: on any failure, and for an array
// of another kind, *list and its array are left as they were. False then.
bool AppendTextsToArray(SAFEARRAY** list, const std::vector<WString>& texts);

}  // namespace platform
