#include "platform/ole/UntypedDispatch.h"

namespace platform {

HRESULT STDMETHODCALLTYPE UntypedDispatch::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE UntypedDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

}  // namespace platform
