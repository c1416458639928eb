// The web browser of the new-version dialog: a child window of our own with
// the WebBrowser control in place inside it. The browser runs silent (no
// script error boxes), loads no ActiveX controls or Java, opens no new
// windows, starts no file downloads, and opens only the addresses that
// IsNavigableUrl allows, both when asked to and whenever a page tries to go
// elsewhere.
//
// Where the control cannot be created or put in place (no HTML engine
// installed, a thread whose apartment cannot host it), the window is still
// made and stays an empty area; BrowserResult tells why and Navigate fails.
//
// Every call on the thread that created the window. The browser brings COM
// to a thread that has none for as long as the control lives; a thread in the
// multithreaded apartment cannot host it.
#pragma once

#include <memory>
#include <windows.h>
#include <oaidl.h>

#include "platform/Com.h"
#include "platform/WideString.h"
#include "platform/ole/ControlHost.h"
#include "platform/ole/EventSink.h"
#include "platform/window/Window.h"

// What the owner of a browser hears from it: calls on the browser's thread
// from inside its message handling. The owner must not destroy the browser
// from one of them.
class BrowserEvents {
public:
    // The browser is about to open `url` (for the page or one of its
    // frames); when `allowed` is false it has been cancelled.
    virtual void OnBeforeNavigate(const platform::WString& url, bool allowed)
    {
        (void)url;
        (void)allowed;
    }
    // Opening `url` failed; `status` is the HTTP status or the failure code.
    virtual void OnNavigateError(const platform::WString& url, LONG status)
    {
        (void)url;
        (void)status;
    }
    // A document (the page or one of its frames) has loaded. `document` is
    // the browser's top-level document at that moment, null when there is
    // none; it is valid for the call (AddRef to keep it).
    virtual void OnDocumentComplete(IDispatch* document, const platform::WString& url)
    {
        (void)document;
        (void)url;
    }

protected:
    ~BrowserEvents() = default;
};

class CExplorer1 : public platform::Window, private platform::EventHandler {
public:
    CExplorer1() = default;
    // Ends the browser and destroys the window when it still exists.
    ~CExplorer1() override;

    // Creates the window as a child of `parent` with the given text, style,
    // rectangle (in the parent's client coordinates) and control id, then
    // the browser in it. False only when the window itself could not be
    // made; the browser's own outcome is BrowserResult.
    bool Create(const platform::WString& windowName, DWORD style, const RECT& rect, HWND parent, UINT id);

    // S_OK while the browser is in place; otherwise why it is not (also
    // after the window was destroyed).
    HRESULT BrowserResult() const { return m_browserResult; }

    // Events go to `events` (null: nowhere) from now on.
    void SetEvents(BrowserEvents* events) { m_events = events; }

    // Opens `url`. E_ACCESSDENIED for an address the browser may not open
    // (nothing is started); BrowserResult when there is no browser. The
    // page loads later, announced through the events.
    HRESULT Navigate(const platform::WString& url);

    // The browser's current top-level document (its Document property); S_OK
    // with null when it has none yet.
    HRESULT Document(platform::ComPtr<IDispatch>& document) const;

    // The "title" of a document (an HTML document, or any object whose
    // IDispatch has that property). The title is empty when the property is
    // null; a failure leaves it empty and says why.
    static HRESULT DocumentTitle(IDispatch* document, platform::WString& title);

    // For the owner's message loop, before it translates and dispatches:
    // true when the browser took the message (a key meant for it, such as
    // Tab or an arrow inside the page), which then must not be dispatched.
    bool PreTranslateMessage(MSG* message);

    // Ends the browser in order, then destroys the window.
    void Destroy();

    // The object behind a window made by Create in this process; null for
    // any other window.
    static CExplorer1* FromHandle(HWND window);

    // The end of the DocumentComplete event once the document has been read:
    // the owner's OnDocumentComplete with it. Tests hand a document of their
    // own to the owner through here, as the browser would.
    void DeliverDocumentComplete(IDispatch* document, const platform::WString& url);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HRESULT CreateBrowser();
    void CloseBrowser();
    // The control's Navigate method, without the address check.
    HRESULT InvokeNavigate(const platform::WString& url);
    void OnEvent(DISPID id, const DISPPARAMS& arguments) override;

    // COM for this thread while the browser lives (declared first, so that
    // it ends after the control).
    std::unique_ptr<platform::ScopedComInit> m_com;
    platform::ControlHost m_host;
    HRESULT m_browserResult = E_UNEXPECTED;
    BrowserEvents* m_events = nullptr;

    // Lets the tests drive the control past the address check, to see the
    // browser's own navigations cancelled.
    friend struct ExplorerTestAccess;
};
