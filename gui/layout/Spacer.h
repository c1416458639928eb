// Empty space of a fixed size in a layout. Made by the layouts' AddSpacer
// family only, and owned by the layout that made it.
#pragma once

#include "gui/layout/LayoutItem.h"

class CSpacer : public ILayoutItem {
public:
    explicit CSpacer(const CSize& size) : m_size(size), m_sizeHint(size) {}

    void SetPosition(const CPoint& position) override { m_position = position; }
    CPoint GetPosition() override { return m_position; }
    // The hint stays the size the spacer was made with.
    void SetSize(const CSize& size) override { m_size = size; }
    CSize GetSize() override { return m_size; }
    CSize GetSizeHint() override { return m_sizeHint; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }

private:
    CSize m_size;
    CSize m_sizeHint;
    CPoint m_position;
    bool m_visible = true;
};
