#include "platform/SafeArray.h"

#include <oleauto.h>

#include "platform/Com.h"

namespace platform {

namespace {

// The bounds of a one-dimensional VT_BSTR array; false for any other array.
bool BstrVectorBounds(SAFEARRAY* array, LONG& lower, LONG& upper)
{
    VARTYPE type = VT_EMPTY;
    return SafeArrayGetDim(array) == 1 && SUCCEEDED(SafeArrayGetVartype(array, &type)) && type == VT_BSTR &&
           SUCCEEDED(SafeArrayGetLBound(array, 1, &lower)) && SUCCEEDED(SafeArrayGetUBound(array, 1, &upper));
}

}  // namespace

bool AppendTextsToArray(SAFEARRAY** list, const std::vector<WString>& texts)
{
    if (!list)
        return false;
    const LONG count = static_cast<LONG>(texts.size());
    SafeArray created(*list ? nullptr : SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count)));
    SAFEARRAY* array = *list ? *list : created.Get();
    if (!array)
        return false;
    LONG first = 0;  // index of the first new element
    LONG lower = 0;
    LONG oldCount = 0;
    if (!created.Get()) {
        LONG upper = 0;
        if (!BstrVectorBounds(array, lower, upper))
            return false;
        oldCount = upper - lower + 1;
        SAFEARRAYBOUND bound{static_cast<ULONG>(oldCount + count), lower};
        if (FAILED(SafeArrayRedim(array, &bound)))
            return false;  // locked or fixed-size: left alone
        first = upper + 1;
    }
    for (LONG i = 0; i < count; ++i) {
        LONG index = first + i;
        const WString& text = texts[static_cast<size_t>(i)];
        Bstr copy;
        *copy.Out() = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // SafeArrayPutElement stores its own copy of the BSTR.
        if (!copy.Get() || FAILED(SafeArrayPutElement(array, &index, copy.Get()))) {
            if (!created.Get()) {
                SAFEARRAYBOUND bound{static_cast<ULONG>(oldCount), lower};
                SafeArrayRedim(array, &bound);  // frees the copies already stored
            }
            return false;
        }
    }
    if (created.Get())
        *list = created.Release();
    return true;
}

}  // namespace platform
