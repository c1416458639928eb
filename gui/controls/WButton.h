// A push button of the size its owner gives it, in the message font.
#pragma once

#include "gui/controls/ControlWindow.h"
#include "gui/layout/LayoutItem.h"
#include "gui/metrics/MessageFont.h"

namespace corvane::gui {

class CWButton : public ControlWindow, public ILayoutItem {
public:
    // 80 x 20, "Button", enabled and visible, with its own message font.
    CWButton() = default;
    // The window goes before the font it was given.
    ~CWButton() override { DestroyControl(); }

    // Creates the button with the caption, geometry, visibility and enabled
    // state held, and gives it the font.
    void Create(HWND parent, UINT id);
    // Shows `caption` on the button. The window must exist.
    void SetText(const platform::WString& caption);
    const platform::WString& Caption() const { return m_caption; }
    // Whether the button is created enabled; for the next Create.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    HFONT Font() const { return m_font.Get(); }

    void SetPosition(const CPoint& position) override;
    CPoint GetPosition() override { return m_position; }
    void SetSize(const CSize& size) override;
    CSize GetSize() override { return m_size; }
    // A button's hint is its size: its owner sets the size it wants.
    CSize GetSizeHint() override { return GetSize(); }
    // Shows or hides the button and lays the parent layout out again.
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_visible; }

private:
    CPoint m_position;
    CSize m_size{80, 20};
    bool m_visible = true;
    bool m_enabled = true;
    platform::WString m_caption = L"Button";
    CMFont m_font;
};

}  // namespace corvane::gui
