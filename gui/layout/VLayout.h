// A column: items one below the other from top to bottom.
#pragma once

#include "gui/layout/BaseLayout.h"

class CVLayout : public CBaseLayout {
public:
    CVLayout() = default;
    ~CVLayout() override = default;

    // Moves the items along; their sizes stay.
    void SetPosition(const CPoint& position) override;
    // Lays the items out in the new size.
    void SetSize(const CSize& size) override;
    // The items' hints one below the other, hidden items included, plus
    // margins.
    CSize GetSizeHint() override;
    // Stretches to the width, shares the height, places the items.
    void DoLayout() override;

private:
    void DistributeHeight();
    void PlaceItems();
};
