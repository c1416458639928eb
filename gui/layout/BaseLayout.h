// What rows and columns share: their items, margins, geometry, ownership
// and the way a change climbs to the root.
#pragma once

#include <set>
#include <vector>

#include "gui/layout/LayoutItem.h"

class CBaseLayout : public ILayoutManager {
public:
    CBaseLayout() = default;
    // Deletes the owned items; the others are left as they are (not reset).
    ~CBaseLayout() override;
    CBaseLayout(const CBaseLayout&) = delete;
    CBaseLayout& operator=(const CBaseLayout&) = delete;

    LayoutParams& AddItem(ILayoutItem* item, bool takeOwnership) override;
    LayoutParams& AddSpacer(const CSize& size) override;
    LayoutParams& AddHorizontalSpacing(int cx) override;
    LayoutParams& AddVerticalSpacing(int cy) override;
    // Climbs to the root and lays the tree out there; does nothing while
    // this layout passes its visibility on to its items.
    void Invalidate() override;
    void SetMargins(const CSize& margins) override;
    CSize GetMargins() override { return m_margins; }
    CSize GetContentsSize() override;

    CPoint GetPosition() override { return m_position; }
    // The size given by the parent. A layout that was never given one takes
    // its first hint and keeps it, even when items change, until SetSize or
    // Reset.
    CSize GetSize() override;
    // Passes the visibility on to every item and lays the tree out once.
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_visible; }
    // Resets every item, forgets them, deletes the owned ones and returns
    // to the initial geometry; the layout's own parameters and parent stay.
    void Reset() override;

protected:
    void DeleteOwnedItems();

    CSize m_margins;
    std::vector<ILayoutItem*> m_items;  // in the order added; may hold an item twice
    CPoint m_position;
    CSize m_size{-1, -1};  // (-1, -1): not set
    bool m_visible = true;
    std::set<ILayoutItem*> m_ownedItems;  // deleted once each
    bool m_updatesEnabled = true;
};
