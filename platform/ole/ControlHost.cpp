#include "platform/ole/ControlHost.h"

#include <utility>
#include <ocidl.h>

#include "platform/ExportBarrier.h"

namespace platform {

HRESULT ControlHost::Open(IUnknown* control, HWND window, const AmbientProperties& ambient)
{
    Close();
    if (!control || !IsWindow(window))
        return E_INVALIDARG;
    HRESULT hr = control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(m_object.Out()));
    if (FAILED(hr) || !m_object) {
        m_object.Reset();
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    m_window = window;
    hr = Guarded(E_OUTOFMEMORY, [&] { return Activate(ambient); });
    if (FAILED(hr))
        Close();
    return hr;
}

HRESULT ControlHost::Activate(const AmbientProperties& ambient)
{
    m_site = MakeComObject<ControlSite>(m_window, ambient);
    IOleClientSite* site = static_cast<IOleClientSite*>(m_site.Get());
    // The site first: a browser reads its ambient properties while it is
    // initialised.
    HRESULT hr = m_object->SetClientSite(site);
    if (FAILED(hr))
        return hr;
    ComPtr<IPersistStreamInit> persist;
    if (SUCCEEDED(m_object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.Out()))) &&
        persist) {
        hr = persist->InitNew();
        if (FAILED(hr))
            return hr;
    }
    RECT rect{};
    GetClientRect(m_window, &rect);
    hr = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, m_window, &rect);
    if (FAILED(hr))
        return hr;
    hr = m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(m_inPlace.Out()));
    if (FAILED(hr) || !m_inPlace)
        return FAILED(hr) ? hr : E_NOINTERFACE;
    // Without it the control simply gets no keys from us.
    if (FAILED(m_object->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(m_active.Out()))))
        m_active.Reset();
    FitToWindow();
    return S_OK;
}

HRESULT ControlHost::Advise(REFIID events, EventHandler* handler)
{
    if (!m_object)
        return E_UNEXPECTED;
    return Guarded(E_OUTOFMEMORY, [&] { return m_events.Advise(m_object.Get(), events, handler); });
}

HRESULT ControlHost::Query(REFIID iid, void** out) const
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!m_object)
        return E_UNEXPECTED;
    return m_object->QueryInterface(iid, out);
}

void ControlHost::FitToWindow()
{
    if (!m_inPlace || !m_window)
        return;
    RECT rect{};
    GetClientRect(m_window, &rect);
    m_inPlace->SetObjectRects(&rect, &rect);
}

void ControlHost::Focus()
{
    if (!m_object || !m_site)
        return;
    RECT rect{};
    GetClientRect(m_window, &rect);
    m_object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, static_cast<IOleClientSite*>(m_site.Get()), 0, m_window,
                     &rect);
}

bool ControlHost::TranslateKey(MSG* message)
{
    if (!m_active || !message || message->message < WM_KEYFIRST || message->message > WM_KEYLAST)
        return false;
    if (message->hwnd != m_window && !IsChild(m_window, message->hwnd))
        return false;
    return m_active->TranslateAccelerator(message) == S_OK;
}

void ControlHost::Close()
{
    // Taken out first: the control may call back into us while it ends.
    m_events.Unadvise();
    ComPtr<IOleInPlaceActiveObject> active = std::move(m_active);
    active.Reset();
    ComPtr<IOleInPlaceObject> inPlace = std::move(m_inPlace);
    if (inPlace)
        inPlace->InPlaceDeactivate();
    inPlace.Reset();
    ComPtr<IOleObject> object = std::move(m_object);
    if (object) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
    }
    object.Reset();
    ComPtr<ControlSite> site = std::move(m_site);
    if (site)
        site->Detach();
    site.Reset();
    m_window = nullptr;
}

}  // namespace platform
