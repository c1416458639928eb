#include "platform/ole/AmbientDispatch.h"

#include <olectl.h>
#include <mshtmdid.h>

namespace platform {

HRESULT ReadAmbientProperty(const AmbientProperties& properties, DISPID id, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    VariantInit(value);
    switch (id) {
    case DISPID_AMBIENT_USERMODE:
        value->vt = VT_BOOL;
        value->boolVal = properties.userMode ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case DISPID_AMBIENT_DLCONTROL:
        if (!properties.answersDownloadControl)
            break;
        value->vt = VT_I4;
        value->lVal = properties.downloadControl;
        return S_OK;
    default:
        break;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT STDMETHODCALLTYPE AmbientDispatch::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE AmbientDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE AmbientDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids)
{
    for (UINT i = 0; ids && i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE AmbientDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                                  VARIANT* result, EXCEPINFO*, UINT*)
{
    // Ambient properties are read-only.
    if (!(flags & DISPATCH_PROPERTYGET))
        return DISP_E_MEMBERNOTFOUND;
    VARIANT value;
    HRESULT hr = ReadAmbientProperty(m_properties, id, &value);
    if (FAILED(hr))
        return hr;
    if (result)
        *result = value;
    else
        VariantClear(&value);
    return S_OK;
}

}  // namespace platform
