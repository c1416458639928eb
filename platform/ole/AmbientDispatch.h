// The IDispatch of a control site: answers the ambient properties that a
// hosted control reads from its container. Anything not answered here gets
// DISP_E_MEMBERNOTFOUND, which tells the control to use its own default.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace platform {

struct AmbientProperties {
    // DISPID_AMBIENT_USERMODE: the control runs for a user, not in a designer.
    bool userMode = true;
    // DISPID_AMBIENT_DLCONTROL (the DLCTL_ flags of a browser control):
    // answered only when set.
    bool answersDownloadControl = false;
    LONG downloadControl = 0;
};

// The value of one ambient property, or DISP_E_MEMBERNOTFOUND.
HRESULT ReadAmbientProperty(const AmbientProperties& properties, DISPID id, VARIANT* value);

// IDispatch for a site object that derives from it (the site supplies
// IUnknown). Ambient properties have no names and no type information.
class AmbientDispatch : public IDispatch {
public:
    explicit AmbientDispatch(const AmbientProperties& properties) : m_properties(properties) {}

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

protected:
    ~AmbientDispatch() = default;

private:
    AmbientProperties m_properties;
};

}  // namespace platform
