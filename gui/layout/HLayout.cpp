#include "gui/layout/HLayout.h"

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
    return SizeHintAlong(LayoutAxis::Horizontal);
}

void CHLayout::DoLayout()
{
    DistributeWidth();
    FillAcross(LayoutAxis::Horizontal);
    PlaceItems();
}

void CHLayout::DistributeWidth()
{
    DistributeAlong(LayoutAxis::Horizontal);
}

void CHLayout::PlaceItems()
{
    PlaceAlong(LayoutAxis::Horizontal);
}
