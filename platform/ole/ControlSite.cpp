#include "platform/ole/ControlSite.h"

namespace platform {

ControlSite::ControlSite(HWND window, const AmbientProperties& ambient)
    : AmbientDispatch(ambient),
      m_window(window),
      m_frame(MakeComObject<InPlaceFrame>(GetAncestor(window, GA_ROOT)))
{
}

void ControlSite::Detach()
{
    m_window = nullptr;
    if (m_frame)
        m_frame->Detach();
}

HRESULT STDMETHODCALLTYPE ControlSite::QueryInterface(REFIID iid, void** out)
{
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        found = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
        found = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IDispatch)
        found = static_cast<IDispatch*>(this);
    return Answer(found, out);
}

HRESULT STDMETHODCALLTYPE ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetContainer(IOleContainer** container)
{
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = m_window;
    return m_window ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                        LPRECT position, LPRECT clip,
                                                        LPOLEINPLACEFRAMEINFO frameInfo)
{
    if (frame)
        *frame = nullptr;
    if (document)
        *document = nullptr;
    if (!frame || !document || !position || !clip || !frameInfo)
        return E_POINTER;
    if (!m_window)
        return E_FAIL;

    // No document window of its own: the frame serves as the UI window.
    *frame = m_frame.Get();
    m_frame->AddRef();
    GetClientRect(m_window, position);
    *clip = *position;
    frameInfo->fMDIApp = FALSE;
    m_frame->GetWindow(&frameInfo->hwndFrame);
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

}  // namespace platform
