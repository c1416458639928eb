// The skipped-versions exports: thin wrappers around g_skippedVersions.
#include <vector>

#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "platform/SafeArray.h"
#include "engine/stores/SkippedVersions.h"

using platform::VariantArgument;
using platform::WString;

extern "C" {

VantrelBool WINAPI Update_AddLostOfSkippedVersions(VARIANT version)
{
    VariantArgument versionArg(version);
    if (!versionArg.Is(VT_BSTR))
        return 0;
    const bool stored =
        platform::Guarded(false, [&] { return SUCCEEDED(g_skippedVersions.Add(versionArg.Text())); });
    return stored ? 1 : 0;
}

void WINAPI Update_GetLostOfSkippedVersions(SAFEARRAY** list)
{
    if (!list)
        return;
    platform::Guarded([&] {
        std::vector<WString> versions;
        if (FAILED(g_skippedVersions.Read(versions)) || versions.empty())
            return;  // nothing to hand back: the pointer stays as it was
        platform::AppendTextsToArray(list, versions);
    });
}

void WINAPI Update_ClearLostOfSkippedVersions(void)
{
    platform::Guarded([] { g_skippedVersions.Clear(); });
}

}  // extern "C"
