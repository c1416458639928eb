#include "platform/window/Dialog.h"

#include <commctrl.h>
#include <cwchar>
#include <utility>

#include "platform/ModulePath.h"
#include "platform/WorkerThread.h"

namespace platform {

namespace {

// The window property that leads from a dialog's window to its object.
const wchar_t kDialogProperty[] = L"Vantrel.Dialog";

// The dialog this thread is creating, until the creation hook has met its
// window.
thread_local Dialog* t_creating = nullptr;

const DLGTEMPLATE* FindTemplate(UINT id)
{
    const HMODULE module = ThisModule();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!resource)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

// Templates may name common controls (the progress bar): their classes must
// be registered before the dialog is created.
void RegisterCommonControls()
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
}

// The thread's last error, or `fallback` when the system left none.
DWORD ErrorOr(DWORD fallback)
{
    const DWORD error = GetLastError();
    return error ? error : fallback;
}

bool IsDialogClass(HWND window)
{
    wchar_t name[16] = {};
    return GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0;
}

// What a window procedure answers when its handler failed: creation is
// refused, everything else is answered as not done.
LRESULT FailureAnswer(UINT message)
{
    switch (message) {
    case WM_NCCREATE:
        return FALSE;
    case WM_CREATE:
        return -1;
    default:
        return 0;
    }
}

}  // namespace

// While a dialog is being created on this thread: the CBT hook that
// subclasses its window as soon as the window exists.
struct DialogCreation {
    explicit DialogCreation(Dialog* dialog) : m_previous(std::exchange(t_creating, dialog))
    {
        m_hook = SetWindowsHookExW(WH_CBT, &Dialog::CreationHook, nullptr, GetCurrentThreadId());
    }
    ~DialogCreation()
    {
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        t_creating = m_previous;
    }
    DialogCreation(const DialogCreation&) = delete;
    DialogCreation& operator=(const DialogCreation&) = delete;

    bool Hooked() const { return m_hook != nullptr; }

private:
    Dialog* m_previous;
    HHOOK m_hook = nullptr;
};

void DataExchange::Control(int id, Window& control)
{
    HWND item = m_dialog.Item(id);
    if (!item || control.Handle() == item)
        return;
    m_dialog.m_bound.push_back(&control);
    control.Attach(item);
}

void DataExchange::Text(int id, WString& value)
{
    HWND item = m_dialog.Item(id);
    if (!item)
        return;
    if (m_toMembers)
        value = Window(item).Text();
    else
        SetWindowTextW(item, value.c_str());
}

Dialog::~Dialog()
{
    // Normally gone already; otherwise the window must not call into a
    // destroyed object.
    if (m_hwnd)
        Unsubclass();
}

INT_PTR Dialog::RunModal(HWND owner)
{
    if (m_showing.exchange(true))
        return -1;
    struct ShowingEnds {
        std::atomic<bool>& showing;
        ~ShowingEnds() { showing = false; }
    } showingEnds{m_showing};

    m_creationError = 0;
    const DLGTEMPLATE* dialogTemplate = FindTemplate(m_templateId);
    if (!dialogTemplate) {
        m_creationError = ErrorOr(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    RegisterCommonControls();
    m_ended = false;
    m_result = -1;

    // Disabled before the window exists, as a modal window's owner is, and
    // only when it was enabled: an owner disabled by someone else stays so.
    const bool ownerDisabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (ownerDisabled)
        EnableWindow(owner, FALSE);

    HWND created = nullptr;
    DWORD error = 0;
    {
        DialogCreation creation(this);
        if (creation.Hooked()) {
            SetLastError(0);
            created = CreateDialogIndirectParamW(ThisModule(), dialogTemplate, owner, &DialogProcedure, 0);
        }
        error = GetLastError();
    }
    if (!created || created != m_hwnd) {
        m_creationError = error ? error : ERROR_CAN_NOT_COMPLETE;
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        Unsubclass();
        if (created && IsWindow(created))
            DestroyWindow(created);
        if (ownerDisabled)
            EnableWindow(owner, TRUE);
        m_ended = false;
        return -1;
    }

    if (!m_ended) {
        if (!IsWindowVisible(m_hwnd))
            ShowWindow(m_hwnd, SW_SHOWNORMAL);
        // Get, dispatch, then test: a sent message handled inside GetMessage
        // may end the dialog, and a command posted before it still comes
        // out of the queue and is dispatched before the flag is tested.
        MSG message;
        while (!m_ended && m_hwnd) {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                // WM_QUIT belongs to the caller's loop.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            if (got == -1)
                break;
            if (m_hwnd && PreTranslateMessage(message))
                continue;
            if (!m_hwnd || !IsDialogMessageW(m_hwnd, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    const INT_PTR result = m_ended ? m_result : -1;

    // The owner first, so that the system hands the activation back to it
    // when the dialog goes.
    if (ownerDisabled)
        EnableWindow(owner, TRUE);
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    Unsubclass();
    m_ended = false;
    return result;
}

void Dialog::End(INT_PTR result)
{
    m_result = result;
    m_ended = true;
    if (m_hwnd)
        PostMessageW(m_hwnd, WM_NULL, 0, 0);
}

bool Dialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

BOOL Dialog::OnInitDialog()
{
    MembersToControls();
    return TRUE;
}

bool Dialog::OnCommand(WORD id, WORD code, HWND control)
{
    // A button's click, or a command without a control (an accelerator, or
    // posted by hand with a zero code).
    const bool command = code == BN_CLICKED || (code == 1 && !control);
    if (!command)
        return false;
    switch (id) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

void Dialog::OnOK()
{
    ControlsToMembers();
    End(IDOK);
}

void Dialog::OnCancel()
{
    End(IDCANCEL);
}

void Dialog::OnClose()
{
    OnCancel();
}

void Dialog::Exchange(DataExchange&) {}

bool Dialog::PreTranslateMessage(MSG&)
{
    return false;
}

LRESULT Dialog::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hwnd || !m_systemProcedure)
        return DefDlgProcW(m_hwnd, message, wParam, lParam);
    return CallWindowProcW(m_systemProcedure, m_hwnd, message, wParam, lParam);
}

void Dialog::ControlsToMembers()
{
    DataExchange exchange(*this, true);
    Exchange(exchange);
}

void Dialog::MembersToControls()
{
    DataExchange exchange(*this, false);
    Exchange(exchange);
}

LRESULT CALLBACK Dialog::CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The first window of the dialog class made while a creation is under
    // way is the dialog itself: its controls come after it.
    if (code == HCBT_CREATEWND && t_creating) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (IsDialogClass(window))
            std::exchange(t_creating, nullptr)->Subclass(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INT_PTR CALLBACK Dialog::DialogProcedure(HWND, UINT, WPARAM, LPARAM)
{
    // Everything is handled in the subclass above the system's dialog
    // procedure; what reaches this point gets the system's default.
    return FALSE;
}

LRESULT CALLBACK Dialog::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = static_cast<Dialog*>(GetPropW(window, kDialogProperty));
    if (!dialog || dialog->m_hwnd != window)
        return DefDlgProcW(window, message, wParam, lParam);
    return dialog->Process(message, wParam, lParam);
}

void Dialog::Subclass(HWND window)
{
    if (!SetPropW(window, kDialogProperty, this))
        return;
    SetLastError(0);
    const LONG_PTR previous =
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Dialog::WindowProcedure));
    if (!previous && GetLastError() != 0) {
        RemovePropW(window, kDialogProperty);
        return;
    }
    m_systemProcedure = reinterpret_cast<WNDPROC>(previous);
    m_hwnd = window;
}

void Dialog::Unsubclass()
{
    for (Window* control : m_bound)
        control->Detach();
    m_bound.clear();
    if (m_hwnd && IsWindow(m_hwnd)) {
        if (m_systemProcedure)
            SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_systemProcedure));
        RemovePropW(m_hwnd, kDialogProperty);
    }
    m_hwnd = nullptr;
    m_systemProcedure = nullptr;
}

LRESULT Dialog::Process(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = m_hwnd;
    const WNDPROC system = m_systemProcedure;
    if (message == WM_NCDESTROY) {
        // The window's last message: the controls and the window are let go
        // of, so that the object can be shown again.
        const LRESULT result = CallWindowProcW(system, window, message, wParam, lParam);
        Unsubclass();
        return result;
    }
    LRESULT result = 0;
    bool handled = false;
    bool failed = false;
    try {
        handled = OnMessage(message, wParam, lParam, result) || HandleStandard(message, wParam, lParam, result);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        End(-1);
        return FailureAnswer(message);
    }
    if (handled)
        return result;
    return CallWindowProcW(system, window, message, wParam, lParam);
}

bool Dialog::HandleStandard(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_INITDIALOG:
        // TRUE: the first tab stop gets the focus, moved as the dialog manager
        // moves it, so that a push button that gets it becomes the default
        // button and Enter presses the button that has the focus.
        if (OnInitDialog() && m_hwnd) {
            if (HWND first = GetNextDlgTabItem(m_hwnd, nullptr, FALSE))
                SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
        }
        result = FALSE;
        return true;
    case WM_COMMAND:
        result = 0;
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CLOSE:
        OnClose();
        result = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace platform
