// The part of IDispatch that an object without type information answers
// alike: the ambient properties of a site and a control's event sink.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace platform {

class UntypedDispatch : public IDispatch {
public:
    // No type information: a count of 0, and E_NOTIMPL (with the pointer
    // cleared) for the type information asked for anyway.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;

protected:
    ~UntypedDispatch() = default;
};

}  // namespace platform
