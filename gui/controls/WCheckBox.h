// An automatic check box that measures its caption. All check boxes share
// one font, g_checkBoxFont.
#pragma once

#include "gui/controls/ControlWindow.h"
#include "gui/layout/LayoutItem.h"

namespace corvane::gui {

class CWCheckBox : public ControlWindow, public ILayoutItem {
public:
    // The one control id that check boxes get.
    static const UINT kControlId = 10;

    CWCheckBox() = default;

    // Creates the check box with the caption, geometry and visibility held,
    // gives it the shared font and sizes it to its hint.
    void Create(HWND parent);
    // Stores the caption. With a window it also shows it, measures it in
    // the message font (the box and its gap take 12 horizontal dialog
    // units, the height is at least 10 vertical ones), sizes the check box
    // to that hint and lays the parent layout out again. Without a window
    // the hint stays as it was: the owner calls this after Create.
    void SetText(const platform::WString& caption);
    const platform::WString& Caption() const { return m_caption; }

    // Position and size changes that change nothing send nothing.
    void SetPosition(const CPoint& position) override;
    CPoint GetPosition() override { return m_position; }
    void SetSize(const CSize& size) override;
    CSize GetSize() override { return m_size; }
    CSize GetSizeHint() override { return m_sizeHint; }
    // Shows or hides the check box and lays the parent layout out again.
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_visible; }

private:
    CPoint m_position;
    CSize m_size;
    CSize m_sizeHint;
    bool m_visible = true;
    platform::WString m_caption;
};

}  // namespace corvane::gui
