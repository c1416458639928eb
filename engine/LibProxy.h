// CLibProxy: the product name that the installer launcher shows as its
// window title, with the operations around versions and the launcher.
#pragma once

#include "../platform/WideString.h"

class CLibProxy {
public:
    platform::WString m_productName;
};
