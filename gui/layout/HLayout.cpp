/*
 * Arranges the visible items of a row in three steps: widths are shared out, heights stretched,
 * and the items then placed from the left margin onwards using the sizes just set. A new size
 * reruns all three steps, a new position only the placing. An item that is itself a row or column
 * arranges its own children when it is given a size or position.
 */
#include "gui/layout/HLayout.h"

#include <algorithm>

#include "gui/layout/StretchShares.h"

void CHLayout::SetPosition(const CPoint& position)
{
    m_position = position;
    PlaceItems();
}

void CHLayout::SetSize(const CSize& size)
{
    m_size = size;
    DoLayout();
}

CSize CHLayout::GetSizeHint()
{
    LONG width = 0;
    LONG height = 0;
    for (ILayoutItem* item : m_items) {
        const CSize hint = item->GetSizeHint();
        const LayoutParams& params = item->Params();
        width += hint.cx + 2 * params.marginX;
        height = std::max<LONG>(height, hint.cy + 2 * params.marginY);
    }
    return CSize(width + 2 * m_margins.cx, height + 2 * m_margins.cy);
}

void CHLayout::DoLayout()
{
    DistributeWidth();
    const LONG availHeight = GetContentsSize().cy;
    for (ILayoutItem* item : m_items) {
        const LayoutParams& params = item->Params();
        if (item->IsVisible() && params.stretchY != 0)
            item->SetSize(CSize(item->GetSize().cx, std::max<LONG>(0, availHeight - 2 * params.marginY)));
    }
    PlaceItems();
}

void CHLayout::DistributeWidth()
{
    const int avail = GetContentsSize().cx;
    int total = 0;
    unsigned sumStretch = 0;
    for (ILayoutItem* item : m_items) {
        if (!item->IsVisible())
            continue;
        const LayoutParams& params = item->Params();
        if (params.stretchX != 0) {
            // A stretch item counts with its hint, not its current width; otherwise surplus
            // granted by an earlier layout would count as needed and the row could not shrink
            // back.
            total += item->GetSizeHint().cx + 2 * params.marginX;
            sumStretch += params.stretchX;
        } else {
            total += item->GetSize().cx + 2 * params.marginX;
        }
    }
    // When the items need more than the contents width the surplus is 0: stretch items fall back
    // to their hints and the row runs past its right margin.
    const int extra = total < avail && sumStretch != 0 ? avail - total : 0;
    const float factor = sumStretch != 0 ? StretchFactor(extra, sumStretch) : 0.0f;
    int remaining = extra;
    for (ILayoutItem* item : m_items) {
        const LayoutParams& params = item->Params();
        if (!item->IsVisible() || params.stretchX == 0)
            continue;
        // A surplus of 5 over weights 1 and 1 gives the factor 2.5: the first share rounds up to
        // 3, the second is capped at the remaining 2.
        const int share = StretchShare(params.stretchX, factor, remaining);
        remaining -= share;
        item->SetSize(CSize(item->GetSizeHint().cx + share, item->GetSize().cy));
    }
}

void CHLayout::PlaceItems()
{
    LONG x = m_position.x + m_margins.cx;
    const LONG top = m_position.y + m_margins.cy;
    const LONG availHeight = GetContentsSize().cy;
    for (ILayoutItem* item : m_items) {
        if (!item->IsVisible())
            continue;
        const LayoutParams& params = item->Params();
        const CSize size = item->GetSize();
        LONG y;
        switch (params.alignY) {
        case 1:
            // With a contents height of 100, a margin of 10 and an item 40 high this gives (100 -
            // 20 - 40) / 2 + 10 = 30. An item too high for the row is held at the top edge instead
            // of rising above it.
            y = top + std::max<LONG>(0, (availHeight - 2 * params.marginY - size.cy) / 2 + params.marginY);
            break;
        case 2:
            y = top + std::max<LONG>(0, availHeight - size.cy - params.marginY);
            break;
        default:  // 0, and any value never meant to be set: top
            y = top + params.marginY;
            break;
        }
        item->SetPosition(CPoint(x + params.marginX, y));
        x += size.cx + 2 * params.marginX;
    }
}
