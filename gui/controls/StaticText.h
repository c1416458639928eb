// A line of text that the control paints itself, in the message font, and
// that measures its own size. Its geometry is kept in the object, so it can
// be laid out before its window exists.
#pragma once

#include "gui/controls/ControlWindow.h"
#include "gui/layout/LayoutItem.h"
#include "gui/metrics/MessageFont.h"

namespace corvane::gui {

class CStaticText : public ControlWindow, public ILayoutItem {
public:
    // Makes its own message font and takes the system's colours now; later
    // changes of either are not followed.
    CStaticText();
    // The window goes before the font it draws with.
    ~CStaticText() override { DestroyControl(); }

    // Creates the window at (0, 0) with the size held (the layout moves it
    // later); visible when the text is. False when it was not created.
    bool Create(HWND parent);
    // Shows `text` and sizes the control to it.
    void SetText(const platform::WString& text);
    const platform::WString& Text() const { return m_text; }
    // Sizes the control to its text's extent as one line; the extent is also
    // the hint.
    void FitToText();

    void SetPosition(const CPoint& position) override;
    CPoint GetPosition() override { return m_position; }
    void SetSize(const CSize& size) override;
    CSize GetSize() override { return m_size; }
    CSize GetSizeHint() override { return m_sizeHint; }
    // Shows or hides the window; the layout is not laid out again.
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_visible; }

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnEraseBkgnd(HDC dc) const;
    void OnPaint() const;

    CPoint m_position;
    CSize m_size;
    CSize m_sizeHint;
    bool m_visible = true;
    platform::WString m_text;
    CMFont m_font;
    COLORREF m_bkColor;
    COLORREF m_textColor;
};

}  // namespace corvane::gui
