// The generic control host against a control of the test's own, which logs
// what its container does to it: activation in the window with our site,
// the ambient properties the site answers, events through the connection
// point, resizing, keys, and an orderly end that leaves no reference behind.
#include <gtest/gtest.h>

#include <mshtmdid.h>
#include <olectl.h>
#include <ocidl.h>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/ole/ControlHost.h"
#include "platform/ole/EventArguments.h"

using platform::ComPtr;

namespace {

// {6F4A2B7C-1D3E-4F50-8A9B-0C1D2E3F4A5B}: the fake control's event interface.
const IID kEventsIid = {0x6f4a2b7c, 0x1d3e, 0x4f50, {0x8a, 0x9b, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x5b}};

class FakeControl;

// The fake's one connection point for kEventsIid.
class FakeConnectionPoint : public IConnectionPoint {
public:
    // Only binds the reference and calls nothing through it, because the owner is still being
    // constructed at that moment.
    explicit FakeConnectionPoint(FakeControl& owner) : m_owner(owner) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IConnectionPoint)
            return E_NOINTERFACE;
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    // The members that use the owner are defined further down, after FakeControl is a complete
    // type.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override
    {
        *iid = kEventsIid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    FakeControl& m_owner;
};

// A control that lives on the test's stack: its count of references shows
// whether the host gave back every one it took.
class FakeControl : public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IConnectionPointContainer {
public:
    // One entry for each call whose order matters; the tests compare the whole list, so an extra,
    // missing or misplaced call fails them.
    std::vector<std::string> log;
    // Starts at 1 for the test's own reference. A host that has given everything back leaves
    // exactly 1, more means a leak and less means one release too many.
    LONG references = 1;
    // Lets a test make the in-place activation fail; DoVerb returns it before the site is asked
    // anything.
    HRESULT doVerbResult = S_OK;
    // S_OK tells the host that the control used the key, S_FALSE that it did not.
    HRESULT acceleratorResult = S_OK;
    ComPtr<IOleClientSite> site;
    ComPtr<IDispatch> sink;      // the sink last advised (kept after Unadvise, as a late caller would)
    DWORD cookie = 0;
    bool advised = false;
    RECT lastObjectRect{};
    // The window and rectangle passed to DoVerb. They are kept apart from siteWindow and
    // contextRect, which hold what the site answers when asked, because a host could get one right
    // and the other wrong.
    HWND verbParent = nullptr;
    RECT verbRect{};
    HWND siteWindow = nullptr;
    HWND frameWindow = nullptr;
    RECT contextRect{};
    // Stays VT_EMPTY if the site does not answer, which is how a test sees that the property was
    // left to the control's default.
    VARIANT downloadControl{};
    VARIANT userMode{};
    HRESULT unknownAmbient = S_OK;
    std::vector<UINT> keys;
    FakeConnectionPoint point{*this};

    FakeControl()
    {
        VariantInit(&downloadControl);
        VariantInit(&userMode);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        // Each of the four bases brings its own IUnknown, so one of them has to be chosen. It is
        // the same one for every IUnknown query, because COM compares objects by that pointer.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *out = static_cast<IOleObject*>(this);
        else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow)
            *out = static_cast<IOleInPlaceObject*>(this);
        else if (iid == IID_IOleInPlaceActiveObject)
            *out = static_cast<IOleInPlaceActiveObject*>(this);
        else if (iid == IID_IConnectionPointContainer)
            *out = static_cast<IConnectionPointContainer*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The object lives on the stack, so the count is only kept and never deletes anything, even at
    // zero.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* newSite) override
    {
        log.push_back(newSite ? "SetClientSite" : "SetClientSite(null)");
        // The old site is let go first, so a null site simply leaves none. That is how the host's
        // last call ends the control's hold on it.
        site.Reset();
        if (!newSite)
            return S_OK;
        // The pointer is stored through Out(), which takes no reference of its own, while the
        // ComPtr releases one later; this AddRef pays for that release.
        newSite->AddRef();
        *site.Out() = newSite;
        // A browser reads its ambient properties from the site's IDispatch.
        ComPtr<IDispatch> ambient;
        if (SUCCEEDED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ambient.Out())))) {
            DISPPARAMS none{};
            // The properties are read inside SetClientSite, so the host must have its ambient
            // values ready before it hands over the site.
            ambient->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &downloadControl,
                            nullptr, nullptr);
            ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &userMode, nullptr,
                            nullptr);
            VARIANT other;
            VariantInit(&other);
            // Asks for a property the tests give no value for and keeps the result code, to see
            // that the site says it is unknown instead of answering with an empty value.
            unknownAmbient = ambient->Invoke(DISPID_AMBIENT_BACKCOLOR, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                             &other, nullptr, nullptr);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD option) override
    {
        log.push_back(option == OLECLOSE_NOSAVE ? "Close(nosave)" : "Close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // Plays the control's side of an activation. It records the parameters, then asks the site in
    // the usual COM order whether it may go in place, announces it, and fetches the window and the
    // window context. A refusal at any point fails the verb, so Open() succeeds only with a site
    // that answers them all.
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* verbSite, LONG, HWND parent,
                                     LPCRECT rect) override
    {
        // Returns before anything is recorded, so giving the control the focus later leaves the
        // values of the activation untouched.
        if (verb == OLEIVERB_UIACTIVATE) {
            log.push_back("DoVerb(uiactivate)");
            return S_OK;
        }
        log.push_back(verb == OLEIVERB_INPLACEACTIVATE ? "DoVerb(inplace)" : "DoVerb");
        verbParent = parent;
        // Read without a null check: for every verb but the UI activation the host has to pass a
        // rectangle.
        verbRect = *rect;
        if (FAILED(doVerbResult))
            return doVerbResult;
        // What a control does when it goes in place: asks its site where.
        ComPtr<IOleInPlaceSite> inPlaceSite;
        if (FAILED(verbSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(inPlaceSite.Out()))))
            return E_NOINTERFACE;
        // Compared with S_OK because S_FALSE is the site's way to say no, and SUCCEEDED() would
        // take it for a yes.
        if (inPlaceSite->CanInPlaceActivate() != S_OK)
            return E_FAIL;
        inPlaceSite->OnInPlaceActivate();
        inPlaceSite->GetWindow(&siteWindow);
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> document;
        RECT clip{};
        OLEINPLACEFRAMEINFO info{};
        // The caller fills in the size so that the site can tell which form of the structure it
        // was given.
        info.cb = sizeof(info);
        if (FAILED(inPlaceSite->GetWindowContext(frame.Out(), document.Out(), &contextRect, &clip, &info)))
            return E_FAIL;
        // The site may succeed without a frame; frameWindow then stays null and the comparison
        // with the real frame fails in the test.
        if (frame)
            frame->GetWindow(&frameWindow);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow (for both in-place interfaces)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        log.push_back("InPlaceDeactivate");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override
    {
        // Keeps the position only. The host sets it on opening as well as on resizing, so a test
        // that resizes finds the latest one here.
        lastObjectRect = *position;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    // IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override
    {
        // Recorded before the answer is given, so the list shows every message the host offered,
        // including those the control did not use.
        keys.push_back(message->message);
        return acceleratorResult;
    }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        *out = nullptr;
        if (iid != kEventsIid)
            return CONNECT_E_NOCONNECTION;
        *out = &point;
        // Counted in the control's own references, so a connection point the host forgets to
        // release shows up in the same number.
        point.AddRef();
        return S_OK;
    }

    // Raises event `id` with one by-reference Cancel argument, as a browser
    // does; gives what the sink left in it.
    bool Raise(DISPID id)
    {
        // False thus has two meanings, no sink or an event that was not cancelled; tests that need
        // to tell them apart look at the handler's list too.
        if (!sink)
            return false;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT argument;
        // By reference, so the sink writes straight into the local above; the event has no other
        // way to hand back an answer.
        argument.vt = VT_BYREF | VT_BOOL;
        argument.pboolVal = &cancel;
        DISPPARAMS parameters{&argument, nullptr, 1, 0};
        sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
        return cancel != VARIANT_FALSE;
    }
};

// The connection point is a member of the control and shares its life, so it also shares its
// count.
ULONG STDMETHODCALLTYPE FakeConnectionPoint::AddRef() { return m_owner.AddRef(); }
ULONG STDMETHODCALLTYPE FakeConnectionPoint::Release() { return m_owner.Release(); }

HRESULT STDMETHODCALLTYPE FakeConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    m_owner.log.push_back("Advise");
    m_owner.sink.Reset();
    // A source talks to its sink through the event interface.
    HRESULT hr = sink->QueryInterface(kEventsIid, reinterpret_cast<void**>(m_owner.sink.Out()));
    // A sink that does not answer to the event interface itself is turned down. One that offered
    // only IDispatch would not be enough for this source.
    if (FAILED(hr))
        return CONNECT_E_CANNOTCONNECT;
    // Set only once the sink has been accepted, so a refused connection is never taken for a live
    // one by Unadvise.
    m_owner.advised = true;
    *cookie = m_owner.cookie = 0x5150;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeConnectionPoint::Unadvise(DWORD cookie)
{
    // A wrong cookie, or a second call after the connection has ended, gets a text of its own, so
    // it fails the comparison of the log. The sink is deliberately not released here.
    m_owner.log.push_back(cookie == m_owner.cookie && m_owner.advised ? "Unadvise" : "Unadvise(wrong cookie)");
    m_owner.advised = false;
    return S_OK;
}

// Counts the events that reach it and cancels each one.
struct CancellingHandler : platform::EventHandler {
    std::vector<DISPID> events;
    void OnEvent(DISPID id, const DISPPARAMS& arguments) override
    {
        events.push_back(id);
        // Position 0 is the single Cancel argument that Raise() passes, so Raise() returns true
        // exactly when the event came through to this handler.
        platform::EventArguments(arguments).SetTrue(0);
    }
};

class ControlHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ControlHostTestWindow";
        // The class is never unregistered, so from the second test in the process on this call
        // fails and the first registration goes on serving. That is why the result is not looked
        // at.
        RegisterClassW(&windowClass);
        m_frame = CreateWindowExW(0, L"ControlHostTestWindow", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_TRUE(m_frame);
        // The child has no border, so its client area is 0, 0, 300, 200 although it sits at 10, 20
        // in the frame. A host that used the frame's size or the child's position would give a
        // different rectangle.
        m_window = CreateWindowExW(0, L"ControlHostTestWindow", L"host", WS_CHILD | WS_VISIBLE, 10, 20, 300, 200,
                                   m_frame, nullptr, windowClass.hInstance, nullptr);
        ASSERT_TRUE(m_window);
        m_ambient.answersDownloadControl = true;
        m_ambient.downloadControl = 0x40000300;
    }
    void TearDown() override
    {
        // Destroys the child window with it, so m_window needs no call of its own.
        if (m_frame)
            DestroyWindow(m_frame);
    }

    HWND m_frame = nullptr;
    HWND m_window = nullptr;
    platform::AmbientProperties m_ambient;
};

TEST_F(ControlHostTest, PutsTheControlInPlaceInTheWindowWithItsSite)
{
    FakeControl control;
    {
        // Nobody calls Close() in this test: the end of the inner scope leaves it to the host's
        // destructor to give the references back, while the control outlives it and can be
        // examined.
        platform::ControlHost host;
        ASSERT_EQ(S_OK, host.Open(static_cast<IOleObject*>(&control), m_window, m_ambient));
        EXPECT_TRUE(host.IsOpen());

        const std::vector<std::string> opening = {"SetClientSite", "DoVerb(inplace)"};
        EXPECT_EQ(opening, control.log);
        EXPECT_EQ(m_window, control.verbParent);
        EXPECT_EQ(m_window, control.siteWindow);
        // Open() was given m_window alone, so the host has to find the frame from that window.
        EXPECT_EQ(m_frame, control.frameWindow);
        RECT client{};
        GetClientRect(m_window, &client);
        EXPECT_TRUE(EqualRect(&client, &control.verbRect));
        EXPECT_TRUE(EqualRect(&client, &control.contextRect));
        EXPECT_TRUE(EqualRect(&client, &control.lastObjectRect));

        // The ambient properties, read while the site was being set.
        EXPECT_EQ(VT_I4, control.downloadControl.vt);
        EXPECT_EQ(0x40000300, control.downloadControl.lVal);
        EXPECT_EQ(VT_BOOL, control.userMode.vt);
        EXPECT_EQ(VARIANT_TRUE, control.userMode.boolVal);
        EXPECT_EQ(DISP_E_MEMBERNOTFOUND, control.unknownAmbient);
    }
    // The host's end: every reference it took is given back.
    EXPECT_EQ(1, control.references);
}

TEST_F(ControlHostTest, WithoutTheDownloadControlFlagsTheControlKeepsItsDefault)
{
    FakeControl control;
    platform::ControlHost host;
    // Default ambient properties leave the download control unanswered, while the user mode is
    // answered all the same.
    ASSERT_EQ(S_OK, host.Open(static_cast<IOleObject*>(&control), m_window, platform::AmbientProperties()));
    EXPECT_EQ(VT_EMPTY, control.downloadControl.vt);
    EXPECT_EQ(VT_BOOL, control.userMode.vt);
}

TEST_F(ControlHostTest, EndsInOrderAndReleasesEverything)
{
    FakeControl control;
    CancellingHandler handler;
    platform::ControlHost host;
    ASSERT_EQ(S_OK, host.Open(static_cast<IOleObject*>(&control), m_window, m_ambient));
    ASSERT_EQ(S_OK, host.Advise(kEventsIid, &handler));
    ASSERT_TRUE(control.advised);

    // Events reach the handler while connected; it can write out-arguments.
    EXPECT_TRUE(control.Raise(250));
    EXPECT_EQ(std::vector<DISPID>{250}, handler.events);

    // Drops the entries of the opening, so the list below holds the calls of Close() alone.
    control.log.clear();
    host.Close();
    EXPECT_FALSE(host.IsOpen());
    // Events are cut off first, so the handler hears nothing of the shutdown. The control then
    // leaves the window before it is closed, and it loses its site last, since it may still need
    // the site during the earlier steps.
    const std::vector<std::string> ending = {"Unadvise", "InPlaceDeactivate", "Close(nosave)", "SetClientSite(null)"};
    EXPECT_EQ(ending, control.log);

    // A control that still holds the sink and calls it after the end reaches
    // nothing; once it lets the sink go, no reference of ours is left.
    EXPECT_FALSE(control.Raise(250));
    // The list still holds only the event from before the end, so the late call was stopped on its
    // way and not merely left without an answer.
    EXPECT_EQ(1u, handler.events.size());
    // The fake kept its sink past Unadvise, so this last release happens after the host has
    // closed; the sink must stay valid until then.
    control.sink.Reset();
    EXPECT_EQ(1, control.references);
    EXPECT_FALSE(control.site);
}

TEST_F(ControlHostTest, AFailedActivationLeavesNothingBehind)
{
    FakeControl control;
    control.doVerbResult = E_FAIL;
    platform::ControlHost host;
    EXPECT_EQ(E_FAIL, host.Open(static_cast<IOleObject*>(&control), m_window, m_ambient));
    EXPECT_FALSE(host.IsOpen());
    // There is no InPlaceDeactivate, because the control never went in place. Close and the null
    // site still have to follow, as the site had been set before the verb failed.
    const std::vector<std::string> log = {"SetClientSite", "DoVerb(inplace)", "Close(nosave)", "SetClientSite(null)"};
    EXPECT_EQ(log, control.log);
    EXPECT_EQ(1, control.references);

    // Nothing open: the other calls do nothing and say so.
    CancellingHandler handler;
    EXPECT_EQ(E_UNEXPECTED, host.Advise(kEventsIid, &handler));
    MSG key{m_window, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(host.TranslateKey(&key));
    void* out = nullptr;
    EXPECT_EQ(E_UNEXPECTED, host.Query(IID_IUnknown, &out));
}

TEST_F(ControlHostTest, ObjectsThatAreNoControlAreRefused)
{
    platform::ControlHost host;
    EXPECT_EQ(E_INVALIDARG, host.Open(nullptr, m_window, m_ambient));
    FakeControl control;
    // A null window is refused before the control is touched; the reference count at the end of
    // the test would show anything kept from this attempt.
    EXPECT_EQ(E_INVALIDARG, host.Open(static_cast<IOleObject*>(&control), nullptr, m_ambient));
    CancellingHandler handler;
    // The same host opens normally after two refusals, so a refused Open() must leave it as if it
    // had never been called.
    ASSERT_EQ(S_OK, host.Open(static_cast<IOleObject*>(&control), m_window, m_ambient));
    // The control has no connection point for this interface. The host passes the control's own
    // error on, and the open control is not affected.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, host.Advise(IID_IPropertyNotifySink, &handler));
    host.Close();
    EXPECT_EQ(1, control.references);
}

TEST_F(ControlHostTest, TheControlFollowsTheWindowsSize)
{
    FakeControl control;
    platform::ControlHost host;
    ASSERT_EQ(S_OK, host.Open(static_cast<IOleObject*>(&control), m_window, m_ambient));
    // The window procedure is the system's default and tells the host nothing of the new size, so
    // FitToWindow() has to be called by whoever owns the window.
    MoveWindow(m_window, 0, 0, 420, 150, FALSE);
    host.FitToWindow();
    const RECT expected{0, 0, 420, 150};
    EXPECT_TRUE(EqualRect(&expected, &control.lastObjectRect));
}

TEST_F(ControlHostTest, KeysForTheWindowGoToTheControl)
{
    FakeControl control;
    platform::ControlHost host;
    ASSERT_EQ(S_OK, host.Open(static_cast<IOleObject*>(&control), m_window, m_ambient));
    // A child of the host's window, as a control makes one for itself: keyboard messages usually
    // name such an inner window, not the host's.
    HWND inner = CreateWindowExW(0, L"ControlHostTestWindow", L"inner", WS_CHILD, 0, 0, 10, 10, m_window, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(inner);

    MSG tab{inner, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(host.TranslateKey(&tab));
    MSG character{m_window, WM_CHAR, L'a', 0, 0, {0, 0}};
    // The control is still offered the character, as the list below shows, but now declines it, so
    // the caller must go on handling the message.
    control.acceleratorResult = S_FALSE;
    EXPECT_FALSE(host.TranslateKey(&character));
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN, WM_CHAR}), control.keys);

    // Neither keys for other windows nor other messages are offered.
    control.acceleratorResult = S_OK;
    // The frame is the parent of the host's window, so this checks that the search goes from the
    // inner windows up to the host's and not beyond.
    MSG elsewhere{m_frame, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    MSG click{m_window, WM_LBUTTONDOWN, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(host.TranslateKey(&elsewhere));
    EXPECT_FALSE(host.TranslateKey(&click));
    EXPECT_FALSE(host.TranslateKey(nullptr));
    // Still two entries, so the three calls were turned away by the host itself; acceleratorResult
    // is S_OK again, and an offered key would have returned true.
    EXPECT_EQ(2u, control.keys.size());

    host.Focus();
    EXPECT_EQ("DoVerb(uiactivate)", control.log.back());
}

// Arguments as a browser passes them: in reverse order, some by reference.
TEST(EventArguments, ReadsAndWritesArgumentsInDeclaredOrder)
{
    BSTR url = SysAllocString(L"https://example.com/");
    VARIANT urlValue;
    urlValue.vt = VT_BSTR;
    urlValue.bstrVal = url;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // Position p lies in slot 4 - 1 - p, so position 0 is slot 3 and position 3 is slot 0. Callers
    // of EventArguments use positions only.
    VARIANT arguments[4];
    arguments[3].vt = VT_BYREF | VT_VARIANT;  // position 0: the URL by reference
    arguments[3].pvarVal = &urlValue;
    arguments[2].vt = VT_I4;                  // position 1: a status
    arguments[2].lVal = 404;
    arguments[1].vt = VT_BOOL;                // position 2: a flag
    arguments[1].boolVal = VARIANT_TRUE;
    arguments[0].vt = VT_BYREF | VT_BOOL;     // position 3: Cancel
    arguments[0].pboolVal = &cancel;
    DISPPARAMS parameters{arguments, nullptr, 4, 0};
    const platform::EventArguments read(parameters);

    std::wstring text;
    LONG status = 0;
    bool flag = false;
    // The string is reached through two steps, from the by-reference variant to the one that holds
    // the BSTR.
    EXPECT_TRUE(read.Text(0, text));
    EXPECT_EQ(L"https://example.com/", text);
    EXPECT_TRUE(read.Int(1, status));
    EXPECT_EQ(404, status);
    EXPECT_TRUE(read.Bool(2, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(read.SetTrue(3));
    EXPECT_EQ(VARIANT_TRUE, cancel);

    // The wrong type or a missing argument reads as absent and is not written.
    EXPECT_FALSE(read.Text(1, text));
    EXPECT_FALSE(read.Int(0, status));
    // This flag was passed by value, so a change could never reach the one who raised the event;
    // SetTrue reports that instead of claiming success.
    EXPECT_FALSE(read.SetTrue(2));
    EXPECT_EQ(VARIANT_TRUE, arguments[1].boolVal);
    // With four arguments position 4 is one too many: counting back from the end would give slot
    // -1, in front of the array.
    EXPECT_FALSE(read.SetTrue(4));
    EXPECT_EQ(nullptr, read.At(4));
    // The variants only borrow the string and are never cleared, so it is freed once, here.
    SysFreeString(url);
}

}  // namespace
