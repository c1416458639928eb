// Receives a control's events: an IDispatch that stands for one outgoing
// (source) interface, connected through the control's connection point. The
// events go to an EventHandler until the connection ends; a control that
// still holds the sink after that calls into nothing.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include "platform/Com.h"
#include "platform/ole/ComObject.h"

namespace platform {

class EventHandler {
public:
    // One event by its dispatch id. The arguments are the control's, in
    // reverse order (see EventArguments); out-arguments are written through
    // their references. Runs on the control's thread; an exception thrown
    // here ends the event, it never reaches the control.
    virtual void OnEvent(DISPID id, const DISPPARAMS& arguments) = 0;

protected:
    ~EventHandler() = default;
};

class EventSink final : public ComObject, public IDispatch {
public:
    EventSink(REFIID events, EventHandler* handler) : m_events(events), m_handler(handler) {}

    void Disconnect() { m_handler = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefObject(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseObject(); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    ~EventSink() override = default;

    IID m_events;
    EventHandler* m_handler;
};

// One advised connection of a sink to a source. Unadvise (also on
// destruction) disconnects the handler first, then ends the connection.
class EventConnection {
public:
    EventConnection() = default;
    ~EventConnection() { Unadvise(); }
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;

    // Connects `handler` to the source's outgoing interface `events` (found
    // through IConnectionPointContainer). A connection made before is ended first.
    HRESULT Advise(IUnknown* source, REFIID events, EventHandler* handler);
    void Unadvise();
    bool Connected() const { return m_cookie != 0; }

private:
    ComPtr<IConnectionPoint> m_point;
    ComPtr<EventSink> m_sink;
    DWORD m_cookie = 0;
};

}  // namespace platform
