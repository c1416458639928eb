// Update_Install.
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/install/Installation.h"

using platform::VariantArgument;

extern "C" {

void WINAPI Update_Install(VARIANT installerPath, VARIANT installerParams)
{
    VariantArgument path(installerPath);
    VariantArgument params(installerParams);
    if (!path.Is(VT_BSTR) || !params.Is(VT_BSTR))
        return;
    platform::Guarded([&] { InstallUpdate(path.Text(), params.Text()); });
}

}  // extern "C"
