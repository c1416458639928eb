// Keeps one control in place in a window of ours: gives it its site,
// activates it in the window's client area, connects its events, sizes it
// with the window, hands it the keys meant for it, and ends it in order
// (events disconnected, deactivated, closed, its client site cleared, every
// reference released). All calls on the window's thread, in an apartment
// where the control may live (a single-threaded one for window controls).
#pragma once

#include <windows.h>
#include <ole2.h>

#include "platform/Com.h"
#include "platform/ole/AmbientDispatch.h"
#include "platform/ole/ControlSite.h"
#include "platform/ole/EventSink.h"

namespace platform {

class ControlHost {
public:
    ControlHost() = default;
    ~ControlHost() { Close(); }
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    // Puts `control` (an object that implements IOleObject) in place in
    // `window`, filling its client area. On failure nothing is kept: the
    // control has been closed again and holds no site of ours.
    HRESULT Open(IUnknown* control, HWND window, const AmbientProperties& ambient);
    bool IsOpen() const { return static_cast<bool>(m_object); }

    // Connects `handler` to the control's outgoing interface `events`; it
    // gets events until Close.
    HRESULT Advise(REFIID events, EventHandler* handler);

    // One of the control's interfaces (E_UNEXPECTED when none is open).
    HRESULT Query(REFIID iid, void** out) const;

    // The control takes the window's whole client area again.
    void FitToWindow();
    // Gives the control the focus (UI activation).
    void Focus();
    // Offers a keyboard message aimed at the window or one of its
    // descendants to the control's active object; true when the control
    // took it (the caller must then neither translate nor dispatch it).
    bool TranslateKey(MSG* message);

    void Close();

private:
    HRESULT Activate(const AmbientProperties& ambient);

    HWND m_window = nullptr;
    ComPtr<ControlSite> m_site;
    ComPtr<IOleObject> m_object;
    ComPtr<IOleInPlaceObject> m_inPlace;
    ComPtr<IOleInPlaceActiveObject> m_active;
    EventConnection m_events;
};

}  // namespace platform
