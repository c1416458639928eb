// Thin wrappers for the standard controls that the dialogs bind or create:
// each is a Window with the few messages of its class that the dialogs send.
// They hold the control's handle only; the control belongs to its dialog.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "platform/window/Window.h"

namespace platform {

// A static text (class "STATIC").
class StaticControl : public Window {};

// A push button.
class Button : public Window {
public:
    // Presses the button as a click would: its parent gets the command.
    void Click() const { Send(BM_CLICK); }
};

// A check box (an automatic one in the dialogs' templates).
class CheckBox : public Button {
public:
    bool Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
    void SetChecked(bool checked) const { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }
};

// A one-line edit field.
class EditControl : public Window {
public:
    // The most characters the user may type (0: the system's maximum).
    void SetLimit(int characters) const { Send(EM_SETLIMITTEXT, static_cast<WPARAM>(characters)); }
    void SetReadOnly(bool readOnly) const { Send(EM_SETREADONLY, readOnly ? TRUE : FALSE); }
};

// A drop-down list.
class ComboBox : public Window {
public:
    // Appends an item; its index, or -1 when it could not be added.
    int AddItem(const WString& text) const
    {
        LRESULT index = Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return index >= 0 ? static_cast<int>(index) : -1;
    }
    void Clear() const { Send(CB_RESETCONTENT); }
    int Count() const { return m_hwnd ? static_cast<int>(Send(CB_GETCOUNT)) : 0; }
    // The selected item's index; -1 when none is selected.
    int Selected() const { return m_hwnd ? static_cast<int>(Send(CB_GETCURSEL)) : -1; }
    // Selects item `index` (-1: none); false when there is no such item.
    bool Select(int index) const
    {
        return Send(CB_SETCURSEL, static_cast<WPARAM>(index)) != CB_ERR || index == -1;
    }
};

// A progress bar (class "msctls_progress32").
class ProgressBar : public Window {
public:
    void SetRange(int low, int high) const { Send(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
    void SetPosition(int position) const { Send(PBM_SETPOS, static_cast<WPARAM>(position)); }
    int Position() const { return static_cast<int>(Send(PBM_GETPOS)); }
    int RangeHigh() const { return static_cast<int>(Send(PBM_GETRANGE, FALSE)); }
};

}  // namespace platform
