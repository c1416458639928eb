// The skipped-versions exports: thin wrappers around g_skippedVersions.
#include <vector>

#include "include/VantrelUpdate.h"
#include "platform/Com.h"
#include "platform/ExportBarrier.h"
#include "engine/stores/SkippedVersions.h"

using platform::Bstr;
using platform::VariantArgument;
using platform::WString;

namespace {

// Appends `versions` to the array `*list` designates (see the header): a new
// one-dimensional VT_BSTR array from index 0 when *list is NULL, otherwise
// the host's array when it is a one-dimensional VT_BSTR array that can grow.
// All or nothing: on any failure *list is as it was.
void AppendToArray(SAFEARRAY** list, const std::vector<WString>& versions)
{
    const LONG count = static_cast<LONG>(versions.size());
    platform::SafeArray created(*list ? nullptr : SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count)));
    SAFEARRAY* array = *list ? *list : created.Get();
    LONG first = 0;  // index of the first new element
    LONG oldCount = 0;
    if (!array)
        return;
    if (!created.Get()) {
        VARTYPE type = VT_EMPTY;
        LONG lower = 0;
        LONG upper = 0;
        if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_BSTR ||
            FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
            return;
        oldCount = upper - lower + 1;
        SAFEARRAYBOUND bound{static_cast<ULONG>(oldCount + count), lower};
        if (FAILED(SafeArrayRedim(array, &bound)))
            return;  // locked or fixed-size: left alone
        first = upper + 1;
    }
    for (LONG i = 0; i < count; ++i) {
        LONG index = first + i;
        const WString& version = versions[static_cast<size_t>(i)];
        Bstr copy;
        *copy.Out() = SysAllocStringLen(version.data(), static_cast<UINT>(version.size()));
        // SafeArrayPutElement stores its own copy of the BSTR.
        if (!copy.Get() || FAILED(SafeArrayPutElement(array, &index, copy.Get()))) {
            if (!created.Get()) {
                LONG lower = 0;
                SafeArrayGetLBound(array, 1, &lower);
                SAFEARRAYBOUND bound{static_cast<ULONG>(oldCount), lower};
                SafeArrayRedim(array, &bound);  // frees the copies already stored
            }
            return;
        }
    }
    if (created.Get())
        *list = created.Release();
}

}  // namespace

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
        AppendToArray(list, versions);
    });
}

void WINAPI Update_ClearLostOfSkippedVersions(void)
{
    platform::Guarded([] { g_skippedVersions.Clear(); });
}

}  // extern "C"
