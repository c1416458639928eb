// The what's-new browser in a window of the test's own, on the Wine of the
// harness (which has no HTML engine: every page ends in NavigateError and
// DocumentComplete never comes from the browser itself).
#include <gtest/gtest.h>

#include <exdispid.h>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>

#include "TestEnv.h"
#include "dialogs/Explorer1.h"

using platform::ComPtr;

// The browser's own Navigate, past the address check: what a page or a link
// inside it would make the browser do.
struct ExplorerTestAccess {
    static HRESULT NavigateUnchecked(CExplorer1& browser, const std::wstring& url)
    {
        return browser.InvokeNavigate(url);
    }
    // An event as the control raises it, for those this Wine never raises.
    static void Raise(CExplorer1& browser, DISPID id, const DISPPARAMS& arguments)
    {
        browser.OnEvent(id, arguments);
    }
};

namespace {

const UINT kBrowserId = 8;
const DWORD kBrowserStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x200;

struct Recorder : BrowserEvents {
    struct Navigation {
        std::wstring url;
        bool allowed;
    };
    std::vector<Navigation> before;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> documents;
    std::vector<IDispatch*> documentObjects;
    std::vector<std::wstring> titles;
    std::vector<DWORD> threads;

    void OnBeforeNavigate(const std::wstring& url, bool allowed) override
    {
        before.push_back({url, allowed});
        threads.push_back(GetCurrentThreadId());
    }
    void OnNavigateError(const std::wstring& url, LONG) override
    {
        errors.push_back(url);
        threads.push_back(GetCurrentThreadId());
    }
    // As the dialog will: the title is read while the document is handed over.
    void OnDocumentComplete(IDispatch* document, const std::wstring& url) override
    {
        documents.push_back(url);
        documentObjects.push_back(document);
        std::wstring title;
        CExplorer1::DocumentTitle(document, title);
        titles.push_back(title);
        threads.push_back(GetCurrentThreadId());
    }
};

// Runs this thread's messages until `done` holds. The limit only keeps a
// hung browser from hanging the suite; no result depends on time.
bool PumpUntil(const std::function<bool()>& done)
{
    const ULONGLONG limit = GetTickCount64() + 60000;
    while (!done()) {
        if (GetTickCount64() > limit)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

std::wstring HttpsPage()
{
    return L"https://localhost:" + std::to_wstring(testenv::Port(L"VT_HTTPS_PORT")) + L"/f/demo/whatsnew.html";
}

HWND MakeFrame()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"ExplorerTestFrame";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"ExplorerTestFrame", L"Explorer test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                           480, nullptr, nullptr, windowClass.hInstance, nullptr);
}

bool CreateIn(CExplorer1& browser, HWND parent)
{
    const RECT rect{10, 10, 410, 290};
    return browser.Create(L"IExplore", kBrowserStyle, rect, parent, kBrowserId);
}

BOOL CALLBACK CountProcessDialog(HWND window, LPARAM counter)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (process == GetCurrentProcessId() && lstrcmpW(name, L"#32770") == 0)
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

// Message boxes and other dialogs of this process (an error box would be one).
int ProcessDialogs()
{
    int count = 0;
    EnumWindows(CountProcessDialog, reinterpret_cast<LPARAM>(&count));
    return count;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> ThreadWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> Descendants(HWND parent)
{
    std::vector<HWND> windows;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

RECT ScreenClientRect(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The control's own window fills the browser's client area.
void ExpectControlFills(HWND browser)
{
    HWND control = GetWindow(browser, GW_CHILD);
    ASSERT_NE(nullptr, control);
    RECT controlRect{};
    GetWindowRect(control, &controlRect);
    const RECT client = ScreenClientRect(browser);
    EXPECT_TRUE(EqualRect(&client, &controlRect))
        << "control " << controlRect.right - controlRect.left << "x" << controlRect.bottom - controlRect.top
        << ", client " << client.right - client.left << "x" << client.bottom - client.top;
}

class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = MakeFrame();
        ASSERT_NE(nullptr, m_frame);
    }
    void TearDown() override
    {
        if (IsWindow(m_frame))
            DestroyWindow(m_frame);
    }

    testenv::ComScope m_com;  // a host thread in its single-threaded apartment
    HWND m_frame = nullptr;
    Recorder m_events;
};

TEST_F(ExplorerTest, PutsTheBrowserInPlaceInAChildWindowOfItsOwn)
{
    CExplorer1 browser;
    ASSERT_TRUE(CreateIn(browser, m_frame));
    EXPECT_EQ(S_OK, browser.BrowserResult());

    HWND window = browser.Handle();
    EXPECT_EQ(m_frame, GetParent(window));
    EXPECT_EQ(static_cast<int>(kBrowserId), GetDlgCtrlID(window));
    EXPECT_EQ(L"IExplore", browser.Text());
    EXPECT_EQ(kBrowserStyle, static_cast<DWORD>(browser.Style()) & kBrowserStyle);
    const RECT expected{10, 10, 410, 290};
    RECT placed = browser.WindowRect();
    MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_TRUE(EqualRect(&expected, &placed));
    ExpectControlFills(window);

    // The owner finds the object behind the window; other windows have none.
    EXPECT_EQ(&browser, CExplorer1::FromHandle(GetDlgItem(m_frame, kBrowserId)));
    EXPECT_EQ(nullptr, CExplorer1::FromHandle(m_frame));
    EXPECT_EQ(nullptr, CExplorer1::FromHandle(GetWindow(window, GW_CHILD)));

    // No page yet: the Document property is there and empty.
    ComPtr<IDispatch> document;
    EXPECT_EQ(S_OK, browser.Document(document));
    EXPECT_FALSE(document);

    // Keys for the owner's other windows stay with the owner.
    MSG key{m_frame, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(browser.PreTranslateMessage(&key));
}

TEST_F(ExplorerTest, TheControlFollowsTheWindowsSize)
{
    CExplorer1 browser;
    browser.SetEvents(&m_events);
    ASSERT_TRUE(CreateIn(browser, m_frame));
    // After a navigation the control has its view window as well.
    ASSERT_EQ(S_OK, browser.Navigate(HttpsPage()));
    ASSERT_TRUE(PumpUntil([&] { return !m_events.errors.empty(); }));
    for (const SIZE size : {SIZE{300, 200}, SIZE{600, 440}, SIZE{1, 1}}) {
        MoveWindow(browser.Handle(), 4, 4, size.cx, size.cy, TRUE);
        ExpectControlFills(browser.Handle());
        // Everything inside the control goes along (its view and the rest).
        for (HWND inner : Descendants(browser.Handle())) {
            RECT rect{};
            GetWindowRect(inner, &rect);
            EXPECT_LE(rect.right - rect.left, size.cx);
            EXPECT_LE(rect.bottom - rect.top, size.cy);
        }
    }
}

TEST_F(ExplorerTest, AddressesOutsideTheWebAreCancelledBeforeAnythingLoads)
{
    CExplorer1 browser;
    browser.SetEvents(&m_events);
    ASSERT_TRUE(CreateIn(browser, m_frame));
    ASSERT_EQ(S_OK, browser.BrowserResult());

    const std::wstring refused[] = {
        L"file:///C:/windows/win.ini", L"javascript:alert(document.cookie)", L"res://ieframe.dll/navcancl.htm",
        L"\\\\host\\share\\page.html",  L"C:\\windows\\win.ini",             L"mk:@MSITStore:C:\\help.chm::/a.htm",
        L"JavaScript:alert(1)",         L" https://localhost/",               L"vbscript:msgbox(1)",
    };
    // Asked for by the owner: refused, and the browser never hears of it.
    for (const std::wstring& url : refused)
        EXPECT_EQ(E_ACCESSDENIED, browser.Navigate(url)) << url;
    EXPECT_TRUE(m_events.before.empty());

    // Tried by the browser itself (a link, a script, a redirect to a local
    // page): each is cancelled in BeforeNavigate2.
    for (const std::wstring& url : refused) {
        const size_t seen = m_events.before.size();
        ExplorerTestAccess::NavigateUnchecked(browser, url);
        ASSERT_TRUE(PumpUntil([&] { return m_events.before.size() > seen; })) << url;
        EXPECT_FALSE(m_events.before.back().allowed) << url << " reached the browser as " << m_events.before.back().url;
    }

    // A web page after them: once its own failure has come, none of the
    // cancelled ones has loaded or failed (the browser reports in order).
    ASSERT_EQ(S_OK, browser.Navigate(HttpsPage()));
    ASSERT_TRUE(PumpUntil([&] { return !m_events.errors.empty(); }));
    EXPECT_EQ(std::vector<std::wstring>{HttpsPage()}, m_events.errors);
    EXPECT_TRUE(m_events.documents.empty());
    for (size_t i = 0; i + 1 < m_events.before.size(); ++i)
        EXPECT_FALSE(m_events.before[i].allowed) << m_events.before[i].url;
}

TEST_F(ExplorerTest, AWebPageIsLetThroughAndItsFailureStaysSilent)
{
    CExplorer1 browser;
    browser.SetEvents(&m_events);
    ASSERT_TRUE(CreateIn(browser, m_frame));

    // Navigate returns at once; the page's end comes as an event.
    ASSERT_EQ(S_OK, browser.Navigate(HttpsPage()));
    ASSERT_TRUE(PumpUntil([&] { return !m_events.errors.empty(); }));
    ASSERT_EQ(1u, m_events.before.size());
    EXPECT_EQ(HttpsPage(), m_events.before[0].url);
    EXPECT_TRUE(m_events.before[0].allowed);
    EXPECT_EQ(HttpsPage(), m_events.errors[0]);
    EXPECT_EQ(0, ProcessDialogs());
    for (DWORD thread : m_events.threads)
        EXPECT_EQ(GetCurrentThreadId(), thread);

    // The browser still works after the failure.
    const size_t failures = m_events.errors.size();
    ASSERT_EQ(S_OK, browser.Navigate(L"http://localhost:" + std::to_wstring(testenv::Port(L"VT_HTTP_PORT")) +
                                     L"/f/demo/whatsnew.html"));
    ASSERT_TRUE(PumpUntil([&] { return m_events.errors.size() > failures; }));
    EXPECT_EQ(0, ProcessDialogs());
}

// The events a browser raises for pages that want more than to be shown,
// with their arguments in the control's order (reversed in DISPPARAMS).
TEST_F(ExplorerTest, NewWindowsAndDownloadsAreCancelledAndPagesOnlyWhenOutsideTheWeb)
{
    CExplorer1 browser;
    browser.SetEvents(&m_events);
    ASSERT_TRUE(CreateIn(browser, m_frame));

    struct Row {
        const char* name;
        DISPID id;
        // Arguments in declared order; the Cancel flag is the one given by reference.
        std::vector<VARIANT> arguments;
        size_t cancelAt;
        bool cancelled;
    };
    IDispatch* noWindow = nullptr;
    auto reference = [](IDispatch** where) {
        VARIANT v;
        v.vt = VT_BYREF | VT_DISPATCH;
        v.ppdispVal = where;
        return v;
    };
    auto flag = [](bool value) {
        VARIANT v;
        v.vt = VT_BOOL;
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    };
    auto number = [](LONG value) {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    };
    VARIANT empty;
    VariantInit(&empty);
    platform::Variant webUrl, fileUrl;
    *webUrl.Get() = platform::Variant::MakeBstr(HttpsPage());
    *fileUrl.Get() = platform::Variant::MakeBstr(L"file:///C:/windows/win.ini");
    auto byReference = [](VARIANT* value) {
        VARIANT v;
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = value;
        return v;
    };
    VARIANT text = webUrl.Value();  // a plain VT_BSTR argument (NewWindow3's own URL)
    const Row rows[] = {
        {"NewWindow2", DISPID_NEWWINDOW2, {reference(&noWindow), empty}, 1, true},
        {"NewWindow3", DISPID_NEWWINDOW3, {reference(&noWindow), empty, number(0), text, text}, 1, true},
        {"FileDownload of a file", DISPID_FILEDOWNLOAD, {flag(false), empty}, 1, true},
        {"FileDownload of the page itself", DISPID_FILEDOWNLOAD, {flag(true), empty}, 1, false},
        {"FileDownload, older form", DISPID_FILEDOWNLOAD, {empty}, 0, true},
        {"BeforeNavigate2 to the web", DISPID_BEFORENAVIGATE2,
         {empty, byReference(webUrl.Get()), empty, empty, empty, empty, empty}, 6, false},
        {"BeforeNavigate2 to a file", DISPID_BEFORENAVIGATE2,
         {empty, byReference(fileUrl.Get()), empty, empty, empty, empty, empty}, 6, true},
        {"BeforeNavigate2 without a readable address", DISPID_BEFORENAVIGATE2,
         {empty, number(1), empty, empty, empty, empty, empty}, 6, true},
    };
    for (const Row& row : rows) {
        std::vector<VARIANT> arguments(row.arguments.rbegin(), row.arguments.rend());
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT& cancelArgument = arguments[arguments.size() - 1 - row.cancelAt];
        cancelArgument.vt = VT_BYREF | VT_BOOL;
        cancelArgument.pboolVal = &cancel;
        DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        ExplorerTestAccess::Raise(browser, row.id, parameters);
        EXPECT_EQ(row.cancelled, cancel != VARIANT_FALSE) << row.name;
    }
    ASSERT_EQ(3u, m_events.before.size());
    EXPECT_TRUE(m_events.before[0].allowed);
    EXPECT_FALSE(m_events.before[1].allowed);
    EXPECT_FALSE(m_events.before[2].allowed);

    // DocumentComplete from the browser itself reads its Document (none
    // here: no page has loaded) and hands it on with the address.
    VARIANT complete[2] = {byReference(webUrl.Get()), empty};
    ExplorerTestAccess::Raise(browser, DISPID_DOCUMENTCOMPLETE, DISPPARAMS{complete, nullptr, 2, 0});
    ASSERT_EQ(1u, m_events.documents.size());
    EXPECT_EQ(HttpsPage(), m_events.documents[0]);
    EXPECT_EQ(nullptr, m_events.documentObjects[0]);
}

// A document of the test's own with a "title" property, as an HTML document
// has; `kind` decides what the property gives.
class FakeDocument : public IDispatch {
public:
    enum Kind { Text, Null, Missing, Number };
    FakeDocument(Kind kind, const wchar_t* title) : m_kind(kind), m_title(title ? title : L"") {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (m_kind == Missing || count != 1 || lstrcmpiW(names[0], L"title") != 0) {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = 1004;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                     UINT*) override
    {
        if (id != 1004 || !(flags & DISPATCH_PROPERTYGET) || !result)
            return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        if (m_kind == Null) {
            result->vt = VT_NULL;
        } else if (m_kind == Number) {
            result->vt = VT_I4;
            result->lVal = 7;
        } else {
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocStringLen(m_title.data(), static_cast<UINT>(m_title.size()));
        }
        return S_OK;
    }

private:
    Kind m_kind;
    std::wstring m_title;
};

TEST_F(ExplorerTest, DocumentCompleteHandsTheOwnerTheDocumentAndItsTitle)
{
    CExplorer1 browser;
    browser.SetEvents(&m_events);
    ASSERT_TRUE(CreateIn(browser, m_frame));

    struct Row {
        FakeDocument::Kind kind;
        const wchar_t* title;
        HRESULT read;
        std::wstring expected;
    };
    const Row rows[] = {
        {FakeDocument::Text, L"What's new in Vantrel 2.0", S_OK, L"What's new in Vantrel 2.0"},
        {FakeDocument::Text, L"", S_OK, L""},
        {FakeDocument::Null, nullptr, S_OK, L""},
        {FakeDocument::Missing, nullptr, DISP_E_UNKNOWNNAME, L""},
        {FakeDocument::Number, nullptr, DISP_E_TYPEMISMATCH, L""},
    };
    // The way an owner's test reaches the browser: through its window.
    CExplorer1* found = CExplorer1::FromHandle(GetDlgItem(m_frame, kBrowserId));
    ASSERT_EQ(&browser, found);
    for (const Row& row : rows) {
        FakeDocument document(row.kind, row.title);
        std::wstring title = L"stale";
        EXPECT_EQ(row.read, CExplorer1::DocumentTitle(&document, title));
        EXPECT_EQ(row.expected, title);

        m_events.titles.clear();
        found->DeliverDocumentComplete(&document, HttpsPage());
        ASSERT_EQ(1u, m_events.titles.size());
        EXPECT_EQ(row.expected, m_events.titles[0]);
        EXPECT_EQ(static_cast<IDispatch*>(&document), m_events.documentObjects.back());
        EXPECT_EQ(HttpsPage(), m_events.documents.back());
    }

    // No document at all (a page that failed): nothing to read.
    std::wstring title = L"stale";
    EXPECT_EQ(E_POINTER, CExplorer1::DocumentTitle(nullptr, title));
    EXPECT_EQ(L"", title);
    found->DeliverDocumentComplete(nullptr, L"about:blank");
    EXPECT_EQ(nullptr, m_events.documentObjects.back());
}

// Every browser ends completely: its windows go, and the next one comes up
// in the same process as the first did, also when one ends mid-navigation.
TEST_F(ExplorerTest, TwentyBrowsersOneAfterTheOtherLeaveNothingBehind)
{
    const size_t threadWindows = ThreadWindows().size();
    for (int round = 0; round < 20; ++round) {
        Recorder events;
        CExplorer1 browser;
        browser.SetEvents(&events);
        ASSERT_TRUE(CreateIn(browser, m_frame)) << round;
        ASSERT_EQ(S_OK, browser.BrowserResult()) << round;
        ASSERT_EQ(S_OK, browser.Navigate(HttpsPage())) << round;
        if (round % 2 == 1) {
            ASSERT_TRUE(PumpUntil([&] { return !events.errors.empty(); })) << round;
        }
        browser.Destroy();
        EXPECT_EQ(nullptr, browser.Handle());
        EXPECT_NE(S_OK, browser.BrowserResult());
        EXPECT_TRUE(Descendants(m_frame).empty()) << round;
        EXPECT_EQ(threadWindows, ThreadWindows().size()) << round;
    }
    EXPECT_EQ(0, ProcessDialogs());
}

TEST_F(ExplorerTest, DestroyingTheOwnersWindowEndsTheBrowser)
{
    HWND owner = CreateWindowExW(0, L"ExplorerTestFrame", L"owner", WS_CHILD | WS_VISIBLE, 0, 0, 500, 400, m_frame,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, owner);
    const size_t threadWindows = ThreadWindows().size();
    CExplorer1 browser;
    browser.SetEvents(&m_events);
    ASSERT_TRUE(CreateIn(browser, owner));
    ASSERT_EQ(S_OK, browser.Navigate(HttpsPage()));

    DestroyWindow(owner);
    EXPECT_FALSE(browser.Exists());
    EXPECT_EQ(nullptr, browser.Handle());
    EXPECT_NE(S_OK, browser.BrowserResult());
    EXPECT_NE(S_OK, browser.Navigate(HttpsPage()));
    EXPECT_EQ(threadWindows, ThreadWindows().size());
    // The ended browser reports nothing more.
    const size_t events = m_events.before.size() + m_events.errors.size();
    PostMessageW(m_frame, WM_NULL, 0, 0);
    PumpUntil([] { return true; });
    EXPECT_EQ(events, m_events.before.size() + m_events.errors.size());
}

TEST_F(ExplorerTest, AWindowThatCannotBeMadeIsReportedAsSuch)
{
    HWND gone = CreateWindowExW(0, L"ExplorerTestFrame", L"gone", WS_CHILD, 0, 0, 10, 10, m_frame, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, gone);
    DestroyWindow(gone);
    CExplorer1 browser;
    EXPECT_FALSE(CreateIn(browser, gone));
    EXPECT_EQ(nullptr, browser.Handle());
    EXPECT_NE(S_OK, browser.BrowserResult());
    EXPECT_NE(S_OK, browser.Navigate(HttpsPage()));
    ComPtr<IDispatch> document;
    EXPECT_NE(S_OK, browser.Document(document));
}

// What a thread of each kind gets: one whose host never initialised COM gets
// a single-threaded apartment for the browser (under Wine, as on newer
// Windows, a thread that creates windows may already have one from the input
// method); the multithreaded apartment cannot hold a window control, and
// there the window stays an empty area that still works.
struct ThreadOutcome {
    bool created = false;
    HRESULT result = E_UNEXPECTED;
    HRESULT navigate = E_UNEXPECTED;
    HRESULT refused = E_UNEXPECTED;
    HRESULT document = E_UNEXPECTED;
    bool navigationEnded = false;
    size_t children = 0;
    bool resized = false;
    bool painted = false;
    bool keyTaken = true;
    bool destroyed = false;
    APTTYPE apartmentDuring = APTTYPE_CURRENT;
    APTTYPE apartmentAfter = APTTYPE_CURRENT;
};

struct ThreadJob {
    DWORD apartment;  // COINIT_ flags, or ~0u for no COM at all
    ThreadOutcome outcome;
};

DWORD WINAPI BrowserThread(void* parameter)
{
    auto* job = static_cast<ThreadJob*>(parameter);
    ThreadOutcome& out = job->outcome;
    const bool com = job->apartment != ~0u;
    if (com)
        CoInitializeEx(nullptr, job->apartment);
    HWND frame = MakeFrame();
    {
        Recorder events;
        CExplorer1 browser;
        browser.SetEvents(&events);
        out.created = CreateIn(browser, frame);
        out.result = browser.BrowserResult();
        APTTYPEQUALIFIER qualifier;
        CoGetApartmentType(&out.apartmentDuring, &qualifier);
        out.refused = browser.Navigate(L"file:///C:/windows/win.ini");
        out.navigate = browser.Navigate(HttpsPage());
        if (SUCCEEDED(out.navigate))
            out.navigationEnded = PumpUntil([&] { return !events.errors.empty(); });
        ComPtr<IDispatch> document;
        out.document = browser.Document(document);
        out.children = Descendants(browser.Handle()).size();
        out.resized = MoveWindow(browser.Handle(), 0, 0, 200, 100, TRUE) && browser.ClientRect().right == 200;
        out.painted = RedrawWindow(browser.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        MSG key{browser.Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        out.keyTaken = browser.PreTranslateMessage(&key);
        browser.Destroy();
        out.destroyed = !browser.Exists();
    }
    APTTYPEQUALIFIER qualifier;
    CoGetApartmentType(&out.apartmentAfter, &qualifier);
    DestroyWindow(frame);
    if (com)
        CoUninitialize();
    return 0;
}

ThreadOutcome RunOnThread(DWORD apartment)
{
    ThreadJob job{apartment, {}};
    HANDLE thread = CreateThread(nullptr, 0, BrowserThread, &job, 0, nullptr);
    EXPECT_NE(nullptr, thread);
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    return job.outcome;
}

TEST(ExplorerThreads, InTheMultithreadedApartmentTheWindowStaysAnEmptyArea)
{
    const ThreadOutcome out = RunOnThread(COINIT_MULTITHREADED);
    EXPECT_TRUE(out.created);
    EXPECT_EQ(RPC_E_WRONG_THREAD, out.result);
    EXPECT_EQ(E_ACCESSDENIED, out.refused);
    EXPECT_EQ(RPC_E_WRONG_THREAD, out.navigate);
    EXPECT_TRUE(FAILED(out.document));
    EXPECT_EQ(0u, out.children);
    EXPECT_TRUE(out.resized);
    EXPECT_TRUE(out.painted);
    EXPECT_FALSE(out.keyTaken);
    EXPECT_TRUE(out.destroyed);
    // The thread's own apartment is left as it was.
    EXPECT_EQ(APTTYPE_MTA, out.apartmentAfter);
}

TEST(ExplorerThreads, AThreadWithoutComOfItsOwnStillGetsTheBrowser)
{
    const ThreadOutcome out = RunOnThread(~0u);
    EXPECT_TRUE(out.created);
    EXPECT_EQ(S_OK, out.result);
    EXPECT_TRUE(out.apartmentDuring == APTTYPE_STA || out.apartmentDuring == APTTYPE_MAINSTA);
    EXPECT_EQ(E_ACCESSDENIED, out.refused);
    EXPECT_EQ(S_OK, out.navigate);
    EXPECT_TRUE(out.navigationEnded);
    EXPECT_EQ(S_OK, out.document);
    EXPECT_LT(0u, out.children);
    EXPECT_TRUE(out.resized);
    EXPECT_TRUE(out.destroyed);
}

}  // namespace
