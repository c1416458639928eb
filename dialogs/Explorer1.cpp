#include "dialogs/Explorer1.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>

#include "dialogs/BrowserUrlPolicy.h"
#include "platform/ExportBarrier.h"
#include "platform/ModulePath.h"
#include "platform/ole/EventArguments.h"

using platform::ComPtr;
using platform::ThisModule;
using platform::WString;

namespace {

const wchar_t kWindowClass[] = L"VantrelBrowserHost";

// The control's dispatch ids (IWebBrowser2).
const DISPID kDispidNavigate = 104;
const DISPID kDispidDocument = 203;

// What pages may bring in: pictures, video and sound as usual; no Java, no
// ActiveX controls (neither run nor downloaded), and no message boxes of
// the browser's own.
const LONG kDownloadControl = DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS | DLCTL_NO_JAVA |
                              DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS | DLCTL_SILENT;

}  // namespace

CExplorer1::~CExplorer1()
{
    Destroy();
    // Fails while other browsers of this module still have windows; the
    // last one takes the class with it, so that no class outlives the code
    // of its window procedure.
    UnregisterClassW(kWindowClass, ThisModule());
}

bool CExplorer1::Create(const WString& windowName, DWORD style, const RECT& rect, HWND parent, UINT id)
{
    Destroy();
    HINSTANCE module = ThisModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &CExplorer1::WindowProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    HWND window = nullptr;
    // Twice at most: the last browser of another thread may take the class
    // away between its registration here and the window's creation.
    for (int attempt = 0; attempt < 2 && !window; ++attempt) {
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        window = CreateWindowExW(0, kWindowClass, windowName.c_str(), style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), module, this);
        if (!window && GetLastError() != ERROR_CANNOT_FIND_WND_CLASS)
            return false;
    }
    if (!window)
        return false;
    m_browserResult = platform::Guarded(E_OUTOFMEMORY, [&] { return CreateBrowser(); });
    if (FAILED(m_browserResult))
        CloseBrowser();
    return true;
}

HRESULT CExplorer1::CreateBrowser()
{
    m_com = std::make_unique<platform::ScopedComInit>();
    if (!m_com->Usable())
        return m_com->Failure();
    // A window control lives in the apartment of its window's thread; from
    // the multithreaded apartment COM would put it on a thread of its own.
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    HRESULT hr = CoGetApartmentType(&type, &qualifier);
    if (FAILED(hr))
        return hr;
    if (type != APTTYPE_STA && type != APTTYPE_MAINSTA)
        return RPC_E_WRONG_THREAD;

    ComPtr<IUnknown> control;
    hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(control.Out()));
    if (FAILED(hr))
        return hr;
    platform::AmbientProperties ambient;
    ambient.answersDownloadControl = true;
    ambient.downloadControl = kDownloadControl;
    hr = m_host.Open(control.Get(), m_hwnd, ambient);
    if (FAILED(hr))
        return hr;
    hr = m_host.Advise(DIID_DWebBrowserEvents2, this);
    if (FAILED(hr))
        return hr;
    // Without silence a page's script error would open a message box: a
    // browser that cannot be made silent is not used.
    ComPtr<IWebBrowser2> browser;
    hr = m_host.Query(IID_IWebBrowser2, reinterpret_cast<void**>(browser.Out()));
    if (FAILED(hr))
        return hr;
    return browser->put_Silent(VARIANT_TRUE);
}

void CExplorer1::CloseBrowser()
{
    m_host.Close();
    m_com.reset();
    if (SUCCEEDED(m_browserResult))
        m_browserResult = E_UNEXPECTED;
}

void CExplorer1::Destroy()
{
    CloseBrowser();
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
}

CExplorer1* CExplorer1::FromHandle(HWND window)
{
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId())
        return nullptr;
    if (reinterpret_cast<HINSTANCE>(GetClassLongPtrW(window, GCLP_HMODULE)) != ThisModule())
        return nullptr;
    wchar_t name[64] = {};
    if (!GetClassNameW(window, name, 64) || lstrcmpW(name, kWindowClass) != 0)
        return nullptr;
    return reinterpret_cast<CExplorer1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HRESULT CExplorer1::Navigate(const WString& url)
{
    if (!IsNavigableUrl(url))
        return E_ACCESSDENIED;
    if (!m_host.IsOpen())
        return FAILED(m_browserResult) ? m_browserResult : E_UNEXPECTED;
    return platform::Guarded(E_OUTOFMEMORY, [&] { return InvokeNavigate(url); });
}

HRESULT CExplorer1::InvokeNavigate(const WString& url)
{
    ComPtr<IDispatch> browser;
    HRESULT hr = m_host.Query(IID_IDispatch, reinterpret_cast<void**>(browser.Out()));
    if (FAILED(hr))
        return hr;
    // Navigate(URL, Flags, TargetFrameName, PostData, Headers): the four
    // optional arguments left out. Arguments go in reverse order.
    platform::Bstr address(url);
    VARIANT arguments[5];
    for (VARIANT& argument : arguments) {
        VariantInit(&argument);
        argument.vt = VT_ERROR;
        argument.scode = DISP_E_PARAMNOTFOUND;
    }
    arguments[4].vt = VT_BSTR;
    arguments[4].bstrVal = address.Get();
    DISPPARAMS parameters{arguments, nullptr, 5, 0};
    return browser->Invoke(kDispidNavigate, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                           nullptr, nullptr);
}

HRESULT CExplorer1::Document(ComPtr<IDispatch>& document) const
{
    document.Reset();
    ComPtr<IDispatch> browser;
    HRESULT hr = m_host.Query(IID_IDispatch, reinterpret_cast<void**>(browser.Out()));
    if (FAILED(hr))
        return hr;
    DISPPARAMS none{};
    platform::Variant value;
    hr = browser->Invoke(kDispidDocument, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                         value.Get(), nullptr, nullptr);
    if (FAILED(hr))
        return hr;
    const VARIANT& result = value.Value();
    if ((result.vt == VT_DISPATCH || result.vt == VT_UNKNOWN) && result.punkVal)
        return result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document.Out()));
    return S_OK;
}

HRESULT CExplorer1::DocumentTitle(IDispatch* document, WString& title)
{
    title.clear();
    if (!document)
        return E_POINTER;
    return platform::Guarded(E_OUTOFMEMORY, [&]() -> HRESULT {
        wchar_t name[] = L"title";
        LPOLESTR names[] = {name};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = document->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return hr;
        DISPPARAMS none{};
        platform::Variant value;
        hr = document->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.Get(), nullptr,
                              nullptr);
        if (FAILED(hr))
            return hr;
        if (value.Value().vt == VT_NULL || value.Value().vt == VT_EMPTY)
            return S_OK;
        if (value.Value().vt != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        title = value.Text();
        return S_OK;
    });
}

bool CExplorer1::PreTranslateMessage(MSG* message)
{
    return platform::Guarded(false, [&] { return m_host.TranslateKey(message); });
}

void CExplorer1::DeliverDocumentComplete(IDispatch* document, const WString& url)
{
    if (m_events)
        m_events->OnDocumentComplete(document, url);
}

void CExplorer1::OnEvent(DISPID id, const DISPPARAMS& parameters)
{
    const platform::EventArguments arguments(parameters);
    switch (id) {
    case DISPID_BEFORENAVIGATE2: {
        // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
        WString url;
        const bool allowed = arguments.Text(1, url) && IsNavigableUrl(url);
        if (!allowed)
            arguments.SetTrue(6);
        if (m_events)
            m_events->OnBeforeNavigate(url, allowed);
        break;
    }
    case DISPID_NEWWINDOW2:  // (ppDisp, Cancel)
    case DISPID_NEWWINDOW3:  // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
        arguments.SetTrue(1);
        break;
    case DISPID_FILEDOWNLOAD: {
        // (ActiveDocument, Cancel); older browsers pass only Cancel. A page
        // that the browser itself shows comes as an active document.
        bool activeDocument = false;
        if (parameters.cArgs >= 2)
            arguments.Bool(0, activeDocument);
        if (!activeDocument && parameters.cArgs >= 1)
            arguments.SetTrue(parameters.cArgs - 1);
        break;
    }
    case DISPID_NAVIGATEERROR: {
        // (pDisp, URL, Frame, StatusCode, Cancel)
        WString url;
        LONG status = 0;
        arguments.Text(1, url);
        arguments.Int(3, status);
        if (m_events)
            m_events->OnNavigateError(url, status);
        break;
    }
    case DISPID_DOCUMENTCOMPLETE: {
        // (pDisp, URL)
        WString url;
        arguments.Text(1, url);
        ComPtr<IDispatch> document;
        Document(document);
        DeliverDocumentComplete(document.Get(), url);
        break;
    }
    default:
        break;
    }
}

LRESULT CALLBACK CExplorer1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::Guarded(LRESULT(0), [&]() -> LRESULT {
        if (message == WM_NCCREATE) {
            auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
            auto* self = static_cast<CExplorer1*>(created->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->m_hwnd = window;
        }
        auto* self = reinterpret_cast<CExplorer1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            self->m_hwnd = nullptr;
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return self->OnMessage(message, wParam, lParam);
    });
}

LRESULT CExplorer1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        m_host.FitToWindow();
        return 0;
    case WM_SETFOCUS:
        m_host.Focus();
        return 0;
    case WM_DESTROY:
        // Before the control's own windows (children of this one) go.
        CloseBrowser();
        return 0;
    default:
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}
