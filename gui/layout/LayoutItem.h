// The contract between the box layouts and everything they arrange: a size
// hint travels up, a size and a position come down. All geometry is in
// pixels of the client area of the window that holds the controls.
#pragma once

#include "gui/Geometry.h"

// How one item sits in the layout that holds it. All zero by default: no
// stretch, no margin, left and top.
struct LayoutParams {
    // In a row: the item's weight in sharing surplus width (0: it keeps its
    // width). In a column: not 0 stretches the item to the contents width.
    unsigned stretchX = 0;
    // In a column: the weight in sharing surplus height. In a row: not 0
    // stretches the item to the contents height.
    unsigned stretchY = 0;
    int marginX = 0;  // left of the item, and the same again right of it
    int marginY = 0;  // above the item, and the same again below it
    int alignX = 0;   // inside a column: 0 left, 1 centre, 2 right
    int alignY = 0;   // inside a row: 0 top, 1 centre, 2 bottom
};

class ILayoutManager;

class ILayoutItem {
public:
    virtual void SetPosition(const CPoint& position) = 0;
    virtual CPoint GetPosition() = 0;
    virtual void SetSize(const CSize& size) = 0;
    virtual CSize GetSize() = 0;
    virtual CSize GetSizeHint() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
    virtual ~ILayoutItem() = default;
    // Arranges the item's children in its current geometry; plain items
    // have none.
    virtual void DoLayout() {}
    // Forgets the item's place: its parameters and its parent.
    virtual void Reset()
    {
        m_params = LayoutParams();
        m_pParent = nullptr;
    }

    LayoutParams& Params() { return m_params; }
    // The layout that holds the item; null for the root and for an item not
    // yet added. Set by the layout that adds it.
    ILayoutManager* Parent() const { return m_pParent; }
    void SetParent(ILayoutManager* parent) { m_pParent = parent; }

protected:
    LayoutParams m_params;
    ILayoutManager* m_pParent = nullptr;
};

class ILayoutManager : public ILayoutItem {
public:
    // Appends `item`; with `takeOwnership` the layout deletes it when it is
    // destroyed or reset. Returns the item's parameters, to be set after
    // adding. Lays nothing out.
    virtual LayoutParams& AddItem(ILayoutItem* item, bool takeOwnership) = 0;
    // A fixed-size spacer, owned by the layout.
    virtual LayoutParams& AddSpacer(const CSize& size) = 0;
    virtual LayoutParams& AddHorizontalSpacing(int cx) = 0;
    virtual LayoutParams& AddVerticalSpacing(int cy) = 0;
    // Something changed: lays the whole tree out again from its root, at the
    // root's current size.
    virtual void Invalidate() = 0;
    virtual void SetMargins(const CSize& margins) = 0;
    virtual CSize GetMargins() = 0;
    // The size less the margins on both sides, never negative.
    virtual CSize GetContentsSize() = 0;
};
