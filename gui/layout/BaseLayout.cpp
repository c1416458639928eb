#include "gui/layout/BaseLayout.h"

#include <algorithm>
#include <memory>

#include "gui/layout/Spacer.h"
#include "gui/layout/StretchShares.h"

namespace {

const CSize kNotSet(-1, -1);

// A size, a point and an item's parameters seen along the axis of a layout
// and across it: the first value belongs to a row, the second to a column.
template <typename T>
T ByAxis(LayoutAxis axis, T inRow, T inColumn)
{
    return axis == LayoutAxis::Horizontal ? inRow : inColumn;
}

LONG Along(LayoutAxis axis, const SIZE& size) { return ByAxis(axis, size.cx, size.cy); }
LONG Across(LayoutAxis axis, const SIZE& size) { return ByAxis(axis, size.cy, size.cx); }
LONG Along(LayoutAxis axis, const POINT& point) { return ByAxis(axis, point.x, point.y); }
LONG Across(LayoutAxis axis, const POINT& point) { return ByAxis(axis, point.y, point.x); }
CSize SizeOf(LayoutAxis axis, LONG along, LONG across)
{
    return ByAxis(axis, CSize(along, across), CSize(across, along));
}
CPoint PointOf(LayoutAxis axis, LONG along, LONG across)
{
    return ByAxis(axis, CPoint(along, across), CPoint(across, along));
}

unsigned StretchAlong(LayoutAxis axis, const LayoutParams& p) { return ByAxis(axis, p.stretchX, p.stretchY); }
unsigned StretchAcross(LayoutAxis axis, const LayoutParams& p) { return ByAxis(axis, p.stretchY, p.stretchX); }
int MarginAlong(LayoutAxis axis, const LayoutParams& p) { return ByAxis(axis, p.marginX, p.marginY); }
int MarginAcross(LayoutAxis axis, const LayoutParams& p) { return ByAxis(axis, p.marginY, p.marginX); }
int AlignAcross(LayoutAxis axis, const LayoutParams& p) { return ByAxis(axis, p.alignY, p.alignX); }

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

CSize CBaseLayout::SizeHintAlong(LayoutAxis axis)
{
    LONG along = 0;
    LONG across = 0;
    for (ILayoutItem* item : m_items) {
        const CSize hint = item->GetSizeHint();
        const LayoutParams& params = item->Params();
        along += Along(axis, hint) + 2 * MarginAlong(axis, params);
        across = std::max<LONG>(across, Across(axis, hint) + 2 * MarginAcross(axis, params));
    }
    const CSize size = SizeOf(axis, along, across);
    return CSize(size.cx + 2 * m_margins.cx, size.cy + 2 * m_margins.cy);
}

void CBaseLayout::DistributeAlong(LayoutAxis axis)
{
    const int avail = Along(axis, GetContentsSize());
    int total = 0;
    unsigned sumStretch = 0;
    for (ILayoutItem* item : m_items) {
        if (!item->IsVisible())
            continue;
        const LayoutParams& params = item->Params();
        if (StretchAlong(axis, params) != 0) {
            total += Along(axis, item->GetSizeHint()) + 2 * MarginAlong(axis, params);
            sumStretch += StretchAlong(axis, params);
        } else {
            total += Along(axis, item->GetSize()) + 2 * MarginAlong(axis, params);
        }
    }
    const int extra = total < avail && sumStretch != 0 ? avail - total : 0;
    const float factor = sumStretch != 0 ? StretchFactor(extra, sumStretch) : 0.0f;
    int remaining = extra;
    for (ILayoutItem* item : m_items) {
        const LayoutParams& params = item->Params();
        if (!item->IsVisible() || StretchAlong(axis, params) == 0)
            continue;
        const int share = StretchShare(StretchAlong(axis, params), factor, remaining);
        remaining -= share;
        const LONG along = Along(axis, item->GetSizeHint()) + share;
        item->SetSize(SizeOf(axis, along, Across(axis, item->GetSize())));
    }
}

void CBaseLayout::FillAcross(LayoutAxis axis)
{
    const LONG avail = Across(axis, GetContentsSize());
    for (ILayoutItem* item : m_items) {
        const LayoutParams& params = item->Params();
        if (item->IsVisible() && StretchAcross(axis, params) != 0) {
            const LONG across = std::max<LONG>(0, avail - 2 * MarginAcross(axis, params));
            item->SetSize(SizeOf(axis, Along(axis, item->GetSize()), across));
        }
    }
}

void CBaseLayout::PlaceAlong(LayoutAxis axis)
{
    LONG along = Along(axis, m_position) + Along(axis, m_margins);
    const LONG start = Across(axis, m_position) + Across(axis, m_margins);
    const LONG avail = Across(axis, GetContentsSize());
    for (ILayoutItem* item : m_items) {
        if (!item->IsVisible())
            continue;
        const LayoutParams& params = item->Params();
        const CSize size = item->GetSize();
        const int margin = MarginAcross(axis, params);
        LONG across;
        switch (AlignAcross(axis, params)) {
        case 1:
            across = start + std::max<LONG>(0, (avail - 2 * margin - Across(axis, size)) / 2 + margin);
            break;
        case 2:
            across = start + std::max<LONG>(0, avail - Across(axis, size) - margin);
            break;
        default:  // 0, and any value never meant to be set: left or top
            across = start + margin;
            break;
        }
        item->SetPosition(PointOf(axis, along + MarginAlong(axis, params), across));
        along += Along(axis, size) + 2 * MarginAlong(axis, params);
    }
}
