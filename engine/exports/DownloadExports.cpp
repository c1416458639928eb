// Update_DownloadV2.
#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/download/Download.h"

using platform::VariantArgument;

extern "C" {

VantrelBool WINAPI Update_DownloadV2(VARIANT url, VARIANT destFolder, VantrelBool showProgress)
{
    VariantArgument link(url);
    VariantArgument folder(destFolder);
    if (!link.Is(VT_BSTR) || !folder.Is(VT_BSTR))
        return false;
    return platform::Guarded(false, [&] {
        return StartDownload(link.Text(), folder.Text(), showProgress != 0) != nullptr;
    });
}

}  // extern "C"
