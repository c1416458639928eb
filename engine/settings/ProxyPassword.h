// The proxy password as Settings.xml holds it: protected for the current
// user by the platform's data-protection service, never in clear.
#pragma once

#include <windows.h>

#include "platform/WideString.h"

// The stored form of `password`: empty for an empty password, otherwise the
// protected bytes as text. Fails when the service refuses.
HRESULT ProtectPassword(const platform::WString& password, platform::WString& stored);

// The password from its stored form. A text that is not in the protected
// form is a password written in clear by an earlier version and is taken as
// it stands; a protected value this user cannot open gives an empty password.
platform::WString UnprotectPassword(const platform::WString& stored);
