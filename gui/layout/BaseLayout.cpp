#include "gui/layout/BaseLayout.h"

#include <algorithm>
#include <memory>

#include "gui/layout/Spacer.h"

namespace {

const CSize kNotSet(-1, -1);

}  // namespace

CBaseLayout::~CBaseLayout()
{
    DeleteOwnedItems();
}

LayoutParams& CBaseLayout::AddItem(ILayoutItem* item, bool takeOwnership)
{
    if (takeOwnership) {
        // Owned first: an item the list cannot take is still deleted with
        // the layout, and one the set cannot take is not lost.
        try {
            m_ownedItems.insert(item);
        } catch (...) {
            delete item;
            throw;
        }
    }
    m_items.push_back(item);
    item->SetParent(this);
    return item->Params();
}

LayoutParams& CBaseLayout::AddSpacer(const CSize& size)
{
    return AddItem(new CSpacer(size), true);
}

LayoutParams& CBaseLayout::AddHorizontalSpacing(int cx)
{
    return AddSpacer(CSize(cx, 0));
}

LayoutParams& CBaseLayout::AddVerticalSpacing(int cy)
{
    return AddSpacer(CSize(0, cy));
}

void CBaseLayout::Invalidate()
{
    if (!m_updatesEnabled)
        return;
    if (m_pParent)
        m_pParent->Invalidate();
    else
        DoLayout();
}

void CBaseLayout::SetMargins(const CSize& margins)
{
    m_margins = margins;
    DoLayout();
}

CSize CBaseLayout::GetContentsSize()
{
    const CSize size = GetSize();
    return CSize(std::max(0L, size.cx - 2 * m_margins.cx), std::max(0L, size.cy - 2 * m_margins.cy));
}

CSize CBaseLayout::GetSize()
{
    if (m_size == kNotSet)
        m_size = GetSizeHint();
    return m_size;
}

void CBaseLayout::SetVisible(bool visible)
{
    m_visible = visible;
    // The items' own calls of Invalidate come back here and are held back.
    struct HoldUpdates {
        bool& enabled;
        explicit HoldUpdates(bool& e) : enabled(e) { enabled = false; }
        ~HoldUpdates() { enabled = true; }
    };
    {
        HoldUpdates hold(m_updatesEnabled);
        for (ILayoutItem* item : m_items)
            item->SetVisible(visible);
    }
    Invalidate();
}

void CBaseLayout::Reset()
{
    for (ILayoutItem* item : m_items)
        item->Reset();
    m_items.clear();
    DeleteOwnedItems();
    m_position = CPoint();
    m_margins = CSize();
    m_size = kNotSet;
    m_visible = true;
    m_updatesEnabled = true;
}

void CBaseLayout::DeleteOwnedItems()
{
    // Taken out first, so that nothing deleted here can reach the set.
    std::set<ILayoutItem*> owned;
    owned.swap(m_ownedItems);
    for (ILayoutItem* item : owned)
        delete item;
}
