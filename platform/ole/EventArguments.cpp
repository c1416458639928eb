#include "platform/ole/EventArguments.h"

namespace platform {

VARIANT* EventArguments::At(UINT position) const
{
    if (!m_arguments.rgvarg || position >= m_arguments.cArgs)
        return nullptr;
    return &m_arguments.rgvarg[m_arguments.cArgs - 1 - position];
}

const VARIANT* EventArguments::Value(UINT position) const
{
    const VARIANT* value = At(position);
    if (value && value->vt == (VT_BYREF | VT_VARIANT))
        value = value->pvarVal;
    return value;
}

bool EventArguments::Text(UINT position, WString& text) const
{
    const VARIANT* value = Value(position);
    if (value && value->vt == VT_BSTR) {
        text = FromBstr(value->bstrVal);
        return true;
    }
    if (value && value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal) {
        text = FromBstr(*value->pbstrVal);
        return true;
    }
    return false;
}

bool EventArguments::Bool(UINT position, bool& result) const
{
    const VARIANT* value = Value(position);
    if (value && value->vt == VT_BOOL) {
        result = value->boolVal != VARIANT_FALSE;
        return true;
    }
    if (value && value->vt == (VT_BYREF | VT_BOOL) && value->pboolVal) {
        result = *value->pboolVal != VARIANT_FALSE;
        return true;
    }
    return false;
}

bool EventArguments::Int(UINT position, LONG& result) const
{
    const VARIANT* value = Value(position);
    if (value && value->vt == VT_I4) {
        result = value->lVal;
        return true;
    }
    if (value && value->vt == (VT_BYREF | VT_I4) && value->plVal) {
        result = *value->plVal;
        return true;
    }
    return false;
}

bool EventArguments::SetTrue(UINT position) const
{
    VARIANT* value = At(position);
    if (value && value->vt == (VT_BYREF | VT_BOOL) && value->pboolVal) {
        *value->pboolVal = VARIANT_TRUE;
        return true;
    }
    if (value && value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal && value->pvarVal->vt == VT_BOOL) {
        value->pvarVal->boolVal = VARIANT_TRUE;
        return true;
    }
    return false;
}

}  // namespace platform
