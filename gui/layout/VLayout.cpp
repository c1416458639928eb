#include "gui/layout/VLayout.h"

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
    return SizeHintAlong(LayoutAxis::Vertical);
}

void CVLayout::DoLayout()
{
    // In a column the fill comes first: the items' widths are set before
    // the heights are shared.
    FillAcross(LayoutAxis::Vertical);
    DistributeHeight();
    PlaceItems();
}

void CVLayout::DistributeHeight()
{
    DistributeAlong(LayoutAxis::Vertical);
}

void CVLayout::PlaceItems()
{
    PlaceAlong(LayoutAxis::Vertical);
}
