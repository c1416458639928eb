// The dialog base: a dialog made from a template in this module's resources
// and run modally on the calling thread by a loop of its own.
//
// Why not the system's DialogBox: its loop can end with -1 where a posted
// command and a sent request race, and a dialog procedure never sees the
// messages of the window's creation (WM_GETMINMAXINFO, WM_NCCREATE,
// WM_CREATE). Here the window is subclassed the moment it exists (a
// thread-local CBT hook set around the creation), every message passes
// through the object first, and the loop reads as follows: get a message,
// dispatch it, then test whether the dialog was ended. Ending sets the
// result and posts WM_NULL, so that a loop waiting for input wakes up; each
// ending message sets the result anew, so the last one handled before the
// loop looks decides. A message sent from another thread is handled inside
// the wait for input, before the posted messages that were already queued.
//
// One object can be shown any number of times, one showing at a time: its
// controls are bound to members when the window is initialised and unbound
// when it is destroyed.
#pragma once

#include <atomic>
#include <vector>
#include <windows.h>

#include "platform/WideString.h"
#include "platform/window/Window.h"

namespace platform {

class Dialog;

// One exchange between a dialog's controls and its members, in the one
// direction given when it was made. Handed to Dialog::Exchange.
class DataExchange {
public:
    // True when the values go from the controls into the members.
    bool ToMembers() const { return m_toMembers; }
    // Binds `control` to the template's control `id` (in either direction;
    // a control already bound stays as it is). A missing control leaves the
    // member empty, so that operations on it do nothing.
    void Control(int id, Window& control);
    // The text of control `id` into or out of `value`.
    void Text(int id, WString& value);

private:
    friend class Dialog;
    DataExchange(Dialog& dialog, bool toMembers) : m_dialog(dialog), m_toMembers(toMembers) {}

    Dialog& m_dialog;
    bool m_toMembers;
};

class Dialog : public Window {
public:
    // `templateId`: a dialog resource of the module that holds this code.
    explicit Dialog(UINT templateId) : m_templateId(templateId) {}
    // The window must be gone by now (RunModal destroys it before it
    // returns); a window still there is let go of, not destroyed.
    ~Dialog() override;

    UINT TemplateId() const { return m_templateId; }

    // Creates the dialog (owned by `owner`, which may be null), shows it and
    // runs it until it is ended, then destroys its window. `owner`, when it
    // was enabled, is disabled while the dialog runs and enabled again
    // before the dialog's window is destroyed, so that it becomes active
    // again. Result: the value given by the last End before the loop saw the
    // dialog ended; -1 when the template is missing, the window cannot be
    // created, the object is already showing, or the loop ends for another
    // reason (WM_QUIT, which is posted again for the caller's loop, or the
    // window destroyed by someone else).
    INT_PTR RunModal(HWND owner = nullptr);
    // Why the last RunModal gave -1 without showing a window: the system's
    // error code, never 0; 0 when it created its window. A RunModal refused
    // because the object was already showing leaves it as it was.
    DWORD CreationError() const { return m_creationError; }

    // Ends the dialog with `result` once the current message is handled.
    // Call it on the dialog's thread (from its handlers); other threads send
    // a message that the dialog answers by ending.
    void End(INT_PTR result);

protected:
    // Every message of the window comes here first, from its creation on.
    // Return true when it is handled, with `result` as the window's answer;
    // false lets the standard handling below and then the system's dialog
    // handling have it. An exception thrown by any handler ends the dialog
    // with -1 (during creation: the window is not created).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // WM_INITDIALOG: binds the controls and moves the members' values into
    // them (MembersToControls). TRUE gives the focus to the first tab stop
    // (a push button that gets it becomes the default button, so Enter
    // presses it); FALSE leaves the focus where the override put it.
    virtual BOOL OnInitDialog();
    // WM_COMMAND: IDOK calls OnOK and IDCANCEL (also Esc) calls OnCancel.
    // An override handles its own commands and passes the others on here.
    // False when the command is not handled.
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    // Moves the controls' values into the members, then ends with IDOK.
    virtual void OnOK();
    // Ends with IDCANCEL.
    virtual void OnCancel();
    // WM_CLOSE (the close box, or sent by another thread): OnCancel.
    virtual void OnClose();
    // Control binding and text exchange, in both directions (see
    // DataExchange). The base binds nothing.
    virtual void Exchange(DataExchange& exchange);

    void ControlsToMembers();
    void MembersToControls();

    // A message the modal loop took from the queue, before the dialog
    // manager sees it: true when the dialog handled it (a key for a control
    // that takes its own keys), so that it is neither translated nor
    // dispatched. The base takes nothing.
    virtual bool PreTranslateMessage(MSG& message);
    // The system's own handling of a message, for a handler that adds to it.
    LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class DataExchange;
    friend struct DialogCreation;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam);

    void Subclass(HWND window);
    void Unsubclass();
    LRESULT Process(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleStandard(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    const UINT m_templateId;
    std::atomic<bool> m_showing{false};
    WNDPROC m_systemProcedure = nullptr;
    bool m_ended = false;
    INT_PTR m_result = -1;
    DWORD m_creationError = 0;
    std::vector<Window*> m_bound;
};

}  // namespace platform
