#include "platform/ole/EventSink.h"

#include "platform/ExportBarrier.h"

namespace platform {

HRESULT STDMETHODCALLTYPE EventSink::QueryInterface(REFIID iid, void** out)
{
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_events)
        found = static_cast<IDispatch*>(this);
    return Answer(found, out);
}

HRESULT STDMETHODCALLTYPE EventSink::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                            EXCEPINFO*, UINT*)
{
    if (result)
        VariantInit(result);
    EventHandler* handler = m_handler;
    if (!handler)
        return S_OK;
    // The handler may end the connection (and so the control's last
    // reference to this sink) while it runs.
    ComPtr<EventSink> self;
    *self.Out() = this;
    AddRef();
    DISPPARAMS none{};
    Guarded([&] { handler->OnEvent(id, params ? *params : none); });
    return S_OK;
}

HRESULT EventConnection::Advise(IUnknown* source, REFIID events, EventHandler* handler)
{
    Unadvise();
    if (!source || !handler)
        return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(container.Out()));
    if (FAILED(hr))
        return hr;
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(events, point.Out());
    if (FAILED(hr))
        return hr;
    if (!point)
        return E_POINTER;
    ComPtr<EventSink> sink = MakeComObject<EventSink>(events, handler);
    DWORD cookie = 0;
    hr = point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie);
    if (FAILED(hr)) {
        sink->Disconnect();
        return hr;
    }
    m_point = std::move(point);
    m_sink = std::move(sink);
    m_cookie = cookie;
    return S_OK;
}

void EventConnection::Unadvise()
{
    if (m_sink)
        m_sink->Disconnect();
    if (m_point && m_cookie)
        m_point->Unadvise(m_cookie);
    m_cookie = 0;
    m_point.Reset();
    m_sink.Reset();
}

}  // namespace platform
