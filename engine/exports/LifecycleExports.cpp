// Update_Init and Update_Close.
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/lifecycle/Lifecycle.h"

using platform::VariantArgument;

extern "C" {

int WINAPI Update_Init(VARIANT url, VARIANT version)
{
    VariantArgument urlArg(url);
    VariantArgument versionArg(version);
    if (!urlArg.Is(VT_BSTR) || !versionArg.Is(VT_BSTR))
        return -1;
    return platform::Guarded(-1, [&] { return InitializeLibrary(urlArg.Text(), versionArg.Text()); });
}

HRESULT WINAPI Update_Close(void)
{
    return platform::Guarded(E_FAIL, [] { return CloseLibrary(); });
}

}  // extern "C"
