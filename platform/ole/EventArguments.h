// Reading the arguments of an event as a control passes them: DISPPARAMS
// hold them in reverse order, and by-reference arguments (VT_BYREF) point at
// the caller's storage. Positions here count in the event's declared order,
// from 0. Arguments of an unexpected type read as absent.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "platform/WideString.h"

namespace platform {

class EventArguments {
public:
    explicit EventArguments(const DISPPARAMS& arguments) : m_arguments(arguments) {}

    // The argument at `position`, or null when there are fewer.
    VARIANT* At(UINT position) const;
    // A text argument, given as a BSTR or a reference to a VARIANT holding
    // one. False when it is neither.
    bool Text(UINT position, WString& text) const;
    // A VT_BOOL argument (or a reference to one).
    bool Bool(UINT position, bool& value) const;
    // A VT_I4 argument (or a reference to a VARIANT holding one).
    bool Int(UINT position, LONG& value) const;
    // Writes VARIANT_TRUE through a VT_BYREF|VT_BOOL argument (the events'
    // Cancel). False when the argument is not one.
    bool SetTrue(UINT position) const;

private:
    // The value behind one level of VT_BYREF|VT_VARIANT.
    const VARIANT* Value(UINT position) const;

    const DISPPARAMS& m_arguments;
};

}  // namespace platform
