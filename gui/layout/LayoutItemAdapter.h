// Any window as a layout item. The adapter keeps no geometry of its own: it
// reads and writes the window's. It never destroys the window.
#pragma once

#include "gui/layout/LayoutItem.h"
#include "platform/window/Window.h"

class CLayoutItemAdapter : public ILayoutItem {
public:
    // `window` is not owned and must outlive the adapter's use.
    explicit CLayoutItemAdapter(platform::Window* window) : m_pWnd(window) {}

    // Reports `hint` as the size hint instead of the window's current size.
    // Set before the adapter is added to a layout.
    void SetFixedHint(const CSize& hint)
    {
        m_fixedHint = hint;
        m_hasFixedHint = true;
    }

    void SetPosition(const CPoint& position) override;
    // The window's top-left corner in its parent's client coordinates.
    CPoint GetPosition() override;
    void SetSize(const CSize& size) override;
    CSize GetSize() override;
    CSize GetSizeHint() override { return m_hasFixedHint ? m_fixedHint : GetSize(); }
    // Shows or hides the window and nothing more: the layout is not asked
    // to lay out again.
    void SetVisible(bool visible) override;
    bool IsVisible() override;

private:
    bool WindowExists() const { return m_pWnd && m_pWnd->Exists(); }

    platform::Window* m_pWnd;
    bool m_hasFixedHint = false;
    CSize m_fixedHint;
};
