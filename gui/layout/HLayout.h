// A row: items side by side from left to right.
#pragma once

#include "gui/layout/BaseLayout.h"

class CHLayout : public CBaseLayout {
public:
    CHLayout() = default;
    ~CHLayout() override = default;

    // Moves the items along; their sizes stay.
    void SetPosition(const CPoint& position) override;
    // Lays the items out in the new size.
    void SetSize(const CSize& size) override;
    // The items' hints side by side, hidden items included, plus margins.
    CSize GetSizeHint() override;
    // Shares the width, stretches to the height, places the items.
    void DoLayout() override;

private:
    void DistributeWidth();
    void PlaceItems();
};
