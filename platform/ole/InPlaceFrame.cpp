#include "platform/ole/InPlaceFrame.h"

namespace platform {

HRESULT STDMETHODCALLTYPE InPlaceFrame::QueryInterface(REFIID iid, void** out)
{
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleWindow || iid == IID_IOleInPlaceUIWindow ||
        iid == IID_IOleInPlaceFrame)
        found = static_cast<IOleInPlaceFrame*>(this);
    return Answer(found, out);
}

HRESULT STDMETHODCALLTYPE InPlaceFrame::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = m_frame;
    return m_frame ? S_OK : E_FAIL;
}

}  // namespace platform
