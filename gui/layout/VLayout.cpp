/*
 * Arranges the visible items of a column: widths are stretched first, then surplus height is
 * shared by weight, and the items are placed downwards from the top margin. Each step reads the
 * sizes the one before it has set, so their order matters. Setting only the position repeats the
 * placing alone.
 */
#include "gui/layout/VLayout.h"

#include <algorithm>

#include "gui/layout/StretchShares.h"

void CVLayout::SetPosition(const CPoint& position)
{
    m_position = position;
    PlaceItems();
}

void CVLayout::SetSize(const CSize& size)
{
    m_size = size;
    DoLayout();
}

CSize CVLayout::GetSizeHint()
{
    LONG width = 0;
    LONG height = 0;
    for (ILayoutItem* item : m_items) {
        const CSize hint = item->GetSizeHint();
        const LayoutParams& params = item->Params();
        // Widths compete while heights add up: hints of 80 x 20 and 50 x 30 without margins give
        // 80 x 50.
        width = std::max<LONG>(width, hint.cx + 2 * params.marginX);
        height += hint.cy + 2 * params.marginY;
    }
    return CSize(width + 2 * m_margins.cx, height + 2 * m_margins.cy);
}

void CVLayout::DoLayout()
{
    // In a column the fill comes first: the items' widths are set before
    // the heights are shared.
    const LONG availWidth = GetContentsSize().cx;
    for (ILayoutItem* item : m_items) {
        const LayoutParams& params = item->Params();
        if (item->IsVisible() && params.stretchX != 0)
            item->SetSize(CSize(std::max<LONG>(0, availWidth - 2 * params.marginX), item->GetSize().cy));
    }
    DistributeHeight();
    PlaceItems();
}

void CVLayout::DistributeHeight()
{
    const int avail = GetContentsSize().cy;
    int total = 0;
    unsigned sumStretch = 0;
    for (ILayoutItem* item : m_items) {
        // A hidden item takes no height here, although the size hint counts it; hiding one
        // therefore leaves more surplus to the stretch items.
        if (!item->IsVisible())
            continue;
        const LayoutParams& params = item->Params();
        if (params.stretchY != 0) {
            total += item->GetSizeHint().cy + 2 * params.marginY;
            sumStretch += params.stretchY;
        } else {
            total += item->GetSize().cy + 2 * params.marginY;
        }
    }
    const int extra = total < avail && sumStretch != 0 ? avail - total : 0;
    // The test keeps a column without visible stretch items from dividing by zero.
    const float factor = sumStretch != 0 ? StretchFactor(extra, sumStretch) : 0.0f;
    int remaining = extra;
    for (ILayoutItem* item : m_items) {
        const LayoutParams& params = item->Params();
        if (!item->IsVisible() || params.stretchY == 0)
            continue;
        // A surplus of 10 over weights 1 and 3 gives the factor 2.5: the first share rounds to 3,
        // the second would be 8 but is capped at 7. Over three weights of 1 the shares are 3, 3
        // and 3, and one pixel stays unused at the bottom.
        const int share = StretchShare(params.stretchY, factor, remaining);
        remaining -= share;
        // The height is built from the hint each time, so repeated layouts do not add up; the
        // width from the stretching step is kept.
        item->SetSize(CSize(item->GetSize().cx, item->GetSizeHint().cy + share));
    }
}

void CVLayout::PlaceItems()
{
    LONG y = m_position.y + m_margins.cy;
    const LONG left = m_position.x + m_margins.cx;
    const LONG availWidth = GetContentsSize().cx;
    for (ILayoutItem* item : m_items) {
        if (!item->IsVisible())
            continue;
        const LayoutParams& params = item->Params();
        const CSize size = item->GetSize();
        LONG x;
        switch (params.alignX) {
        case 1:
            // For a contents width of 200, a margin of 10 and an item 80 wide, x lies (200 - 20 -
            // 80) / 2 + 10 = 60 from the left; aligned right it would be 200 - 80 - 10 = 110.
            x = left + std::max<LONG>(0, (availWidth - 2 * params.marginX - size.cx) / 2 + params.marginX);
            break;
        case 2:
            x = left + std::max<LONG>(0, availWidth - size.cx - params.marginX);
            break;
        default:  // 0, and any value never meant to be set: left
            x = left + params.marginX;
            break;
        }
        item->SetPosition(CPoint(x, y + params.marginY));
        y += size.cy + 2 * params.marginY;
    }
}
